#include "cli/decode.h"

#include <cstdio>

#include <stb_image.h>

namespace pindrel {

void decoded_image::release::operator()(std::uint8_t* pixels) const {
    stbi_image_free(pixels);
}

std::optional<decoded_image> decode_grey(const std::string& path) {
    int width = 0;
    int height = 0;
    int channels_in_file = 0;
    std::uint8_t* pixels = path == "-"
                               ? stbi_load_from_file(stdin, &width, &height, &channels_in_file, 1)
                               : stbi_load(path.c_str(), &width, &height, &channels_in_file, 1);
    decoded_image image{std::unique_ptr<std::uint8_t, decoded_image::release>(pixels), width,
                        height};
    if (!image.pixels || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return image;
}

} // namespace pindrel
