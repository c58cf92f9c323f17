// Decodes an image to grey the way pindrel does and writes the grey values to standard
// output, raw: the cost that pindrel cannot avoid (reading the image, decoding it, writing
// what it made), to measure it against. With `2`, grey and alpha, as pindrel decodes them for
// --transparent; with `3`, red, green and blue, as it decodes an image without alpha for --cgb;
// with `4`, red, green, blue and alpha, as it decodes one with alpha. With BYTES, that many
// bytes are written (the decoded values over and over), as many as pindrel writes of the image.
//   decode_only IMAGE [1|2|3|4 [BYTES]]
#include <cstdio>
#include <cstdlib>

#include <stb_image.h>

int main(int argc, char** argv) {
    const bool channels_given = argc >= 3 && argv[2][0] >= '1' && argv[2][0] <= '4' && argv[2][1] == '\0';
    char* end = nullptr;
    const long long wanted_bytes = argc == 4 ? std::strtoll(argv[3], &end, 10) : -1;
    if ((argc != 2 && !channels_given) || argc > 4 || (argc == 4 && (*end != '\0' || wanted_bytes < 0))) {
        std::fputs("usage: decode_only IMAGE [1|2|3|4 [BYTES]]\n", stderr);
        return 2;
    }
    const int wanted = channels_given ? argv[2][0] - '0' : 1;
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, wanted);
    if (!pixels) {
        return 1;
    }
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                       static_cast<std::size_t>(wanted);
    bool written = true;
    if (wanted_bytes < 0) {
        written = std::fwrite(pixels, 1, count, stdout) == count;
    } else {
        for (auto left = static_cast<std::size_t>(wanted_bytes); left > 0 && written;) {
            const std::size_t now = left < count ? left : count;
            written = std::fwrite(pixels, 1, now, stdout) == now;
            left -= now;
        }
    }
    stbi_image_free(pixels);
    return written ? 0 : 1;
}
