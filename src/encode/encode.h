// Grey pixels to Game Boy tile data: the brightness palette and the 2-bit-per-pixel packing.
//
// The whole image at once: build_color_indices, then pack_tiles. Or, with memory for a band of
// eight pixel rows only: find_grey_levels over the whole image, then for each band
// rank_by_brightness and pack_tiles_into; a band is a small image. pack_in_bands does the
// latter.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "encode/grey_image.h"

namespace pindrel {

// The distinct grey levels of an image, at most four, in the order they first appear.
struct grey_levels {
    std::array<std::uint8_t, 4> values{};
    int count = 0;
};

// Looks at every pixel. Empty when the pixels hold more than four distinct levels.
std::optional<grey_levels> find_grey_levels(std::span<const std::uint8_t> pixels);

// How many pixels hold each grey value, 0 to 255.
using grey_counts = std::array<std::uint64_t, 256>;
grey_counts count_greys(std::span<const std::uint8_t> pixels);

// Writes each pixel's color index to `indices` (one per pixel): the number of the levels that
// are brighter than the pixel's own, so the brightest level is 0. Every pixel's level must be
// one of `levels`.
void rank_by_brightness(std::span<const std::uint8_t> pixels, const grey_levels& levels,
                        std::span<std::uint8_t> indices);

// One color index per pixel in raster order, as rank_by_brightness gives it for the image's
// own levels. Empty when the image holds more than four distinct levels.
std::optional<std::vector<std::uint8_t>> build_color_indices(const grey_image& image);

// Packs color indices (0..3, raster order) into 8x8 tiles of 16 bytes each, tiles in reading
// order. Each tile row is two bytes, the low bits of its pixels then the high bits, leftmost
// pixel in bit 7. Width and height must be multiples of 8; `tile_bytes` holds
// width * height / 4 bytes.
void pack_tiles_into(std::span<const std::uint8_t> indices, std::int32_t width, std::int32_t height,
                     std::span<std::uint8_t> tile_bytes);
std::vector<std::uint8_t> pack_tiles(std::span<const std::uint8_t> indices, std::int32_t width,
                                     std::int32_t height);

// Ranks and packs the image one band of eight pixel rows at a time, through buffers sized for
// a band and used again for the next, so nothing the size of the image is made; hands each
// band's tile bytes to `take`, in order. Width and height must be multiples of 8, and `levels`
// the image's own.
void pack_in_bands(const grey_image& image, const grey_levels& levels,
                   const std::function<void(std::span<const std::uint8_t>)>& take);

} // namespace pindrel
