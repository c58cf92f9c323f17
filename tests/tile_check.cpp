// tile_check IMAGE < BYTES: reads tile bytes (hex, one per line), unpacks them to color
// numbers and compares those with the brightness ranks of IMAGE's grey pixels.
#include <cstdio>
#include <iostream>
#include <string>

#include <stb_image.h>

#include "support/model.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tile_check IMAGE < BYTES\n";
        return 2;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, 1);
    if (!pixels) {
        std::cerr << "cannot decode " << argv[1] << "\n";
        return 2;
    }
    const std::vector<std::uint8_t> grey(pixels, pixels + static_cast<std::size_t>(width) * height);
    stbi_image_free(pixels);

    std::vector<std::uint8_t> tiles;
    for (std::string line; std::getline(std::cin, line);) {
        tiles.push_back(static_cast<std::uint8_t>(std::stoi(line, nullptr, 16)));
    }
    if (tiles.size() != grey.size() / 4) {
        std::cerr << tiles.size() << " bytes for " << grey.size() << " pixels\n";
        return 1;
    }
    if (model::unpack_tiles(tiles, width, height) != model::ranks(grey)) {
        std::cerr << "color numbers differ from the brightness ranks\n";
        return 1;
    }
    return 0;
}
