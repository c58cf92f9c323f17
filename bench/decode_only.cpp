// Decodes an image to grey the way pindrel does and writes the grey values to standard
// output, raw: the cost that pindrel cannot avoid (reading the image, decoding it, writing
// what it made), to measure it against.
#include <cstdio>

#include <stb_image.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: decode_only IMAGE\n", stderr);
        return 2;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, 1);
    if (!pixels) {
        return 1;
    }
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool written = std::fwrite(pixels, 1, count, stdout) == count;
    stbi_image_free(pixels);
    return written ? 0 : 1;
}
