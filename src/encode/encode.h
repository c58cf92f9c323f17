// Grey pixels to Game Boy tile data: the brightness palette and the 2-bit-per-pixel packing,
// with memory for a band of eight pixel rows only: find_grey_levels over the whole image, then
// for each band rank_by_brightness and pack_tiles (pack_in_bands); and the forms the options
// make of the tiles, and the map.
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

// Packs color indices (0..3, raster order) into 8x8 tiles of 16 bytes each, tiles in reading
// order. Each tile row is two bytes, the low bits of its pixels then the high bits, leftmost
// pixel in bit 7. Width and height must be multiples of 8; `tile_bytes` holds
// width * height / 4 bytes.
void pack_tiles(std::span<const std::uint8_t> indices, std::int32_t width, std::int32_t height,
                std::span<std::uint8_t> tile_bytes);

// Ranks and packs the image one band of eight pixel rows at a time, through buffers sized for
// a band and used again for the next, so nothing the size of the image is made; hands each
// band's tile bytes to `take`, in order. Width and height must be multiples of 8, and `levels`
// the image's own.
void pack_in_bands(const grey_image& image, const grey_levels& levels,
                   const std::function<void(std::span<const std::uint8_t>)>& take);

// The form of the tiles: 2 bits a pixel (16 bytes a tile), or 1 bit (8 bytes a tile, a byte a
// row, the leftmost pixel in bit 7, 1 for the darker of at most two greys: the low bits of
// the 2-bit form); in reading order, or in the order 8x16 sprites draw them (for each band of
// 16 rows from the top, for each 8-pixel column from the left, the upper tile, then the lower).
struct tile_form {
    bool one_bit = false;
    bool tall_sprites = false; // the height a multiple of 16
    std::size_t tile_size() const { return one_bit ? 8 : 16; }
};

// Every tile of the image in that form. Width and height must be multiples of 8 (of 16, for
// tall sprites), and `levels` the image's own (at most two, for one bit).
std::vector<std::uint8_t> tiles_in_form(const grey_image& image, const grey_levels& levels,
                                        const tile_form& form);

// The distinct tiles of an image and its map, in reading order.
struct tile_map {
    std::vector<std::uint8_t> tiles; // each distinct tile once, in order of first appearance
    std::vector<std::uint8_t> map;   // for each 8x8 cell, rows from the top: its tile's number
    std::uint64_t distinct = 0;      // how many distinct tiles the image holds
};

// The tiles numbered from `first`, at most 256 - first of them; distinct means byte for byte.
// Found by sorting the cells' tiles, in n log n whatever they hold: an image of more distinct
// tiles than the numbers hold gives no tiles and no map, only their count.
tile_map map_tiles(const grey_image& image, const grey_levels& levels, bool one_bit,
                   unsigned first);

} // namespace pindrel
