// Decodes an image to grey the way pindrel does and writes the grey values to standard
// output, raw: the cost that pindrel cannot avoid (reading the image, decoding it, writing
// what it made), to measure it against. With `2`, grey and alpha, as pindrel decodes them for
// --transparent; with `3`, red, green and blue, as it decodes an image without alpha for --cgb; with `4`, red,
// green, blue and alpha, as it decodes one with alpha.
//   decode_only IMAGE [2|3|4]
#include <cstdio>

#include <stb_image.h>

int main(int argc, char** argv) {
    const bool channels_given =
        argc == 3 && (argv[2][0] == '2' || argv[2][0] == '3' || argv[2][0] == '4') && argv[2][1] == '\0';
    if (argc != 2 && !channels_given) {
        std::fputs("usage: decode_only IMAGE [2|3|4]\n", stderr);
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
    const bool written = std::fwrite(pixels, 1, count, stdout) == count;
    stbi_image_free(pixels);
    return written ? 0 : 1;
}
