#include "cli/decode.h"

#include <algorithm>

#include <stb_image.h>

namespace pindrel {

void decoded_image::release::operator()(std::uint8_t* pixels) const {
    stbi_image_free(pixels);
}

std::optional<decoded_image> decode_grey(std::FILE* file) {
    int width = 0;
    int height = 0;
    int channels_in_file = 0;
    std::uint8_t* pixels = stbi_load_from_file(file, &width, &height, &channels_in_file, 1);
    decoded_image image{std::unique_ptr<std::uint8_t, decoded_image::release>(pixels), width,
                        height};
    if (!image.pixels || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return image;
}

std::uint64_t claimed_pixels(std::FILE* file) {
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_file(file, &width, &height, &channels)) {
        return 0;
    }
    return static_cast<std::uint64_t>(std::max(width, 0)) *
           static_cast<std::uint64_t>(std::max(height, 0));
}

} // namespace pindrel
