// Decodes an image to grey the way pindrel does, touches every pixel and exits: the cost that
// pindrel cannot avoid, to measure it against.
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
    unsigned sum = 0;
    const long count = static_cast<long>(width) * height;
    for (long i = 0; i < count; ++i) {
        sum += pixels[i];
    }
    stbi_image_free(pixels);
    return sum == 1 ? 3 : 0; // keeps the loop from being optimised away
}
