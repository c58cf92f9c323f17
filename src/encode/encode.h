// Grey pixels to Game Boy tile data: the brightness palette and the 2-bit-per-pixel packing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pindrel {

// A decoded picture: width * height grey values (0 black .. 255 white), rows from the top,
// each row from the left.
struct grey_image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> pixels;
};

// One color index per pixel in raster order: the number of distinct grey levels in the image
// that are brighter than the pixel, so the brightest level present is 0. Empty when the image
// holds more than four distinct levels.
std::optional<std::vector<std::uint8_t>> build_color_indices(const grey_image& image);

// Packs color indices (0..3, raster order) into 8x8 tiles of 16 bytes each, tiles in reading
// order. Each tile row is two bytes, the low bits of its pixels then the high bits, leftmost
// pixel in bit 7. Width and height must be multiples of 8.
std::vector<std::uint8_t> pack_tiles(std::span<const std::uint8_t> indices, std::int32_t width,
                                     std::int32_t height);

} // namespace pindrel
