// Grey pixels to Game Boy tile data: the colour numbers (by brightness, or by greys listed)
// and the 2-bit-per-pixel packing, with memory for a band of eight pixel rows only:
// find_grey_levels over the whole image, then for each band colour_pixels and pack_tiles
// (pack_in_bands); and the forms the options make of the tiles, and the map.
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

// Looks at every pixel, or, given their alpha, at every opaque one. Empty when they hold more
// than `most` distinct levels.
std::optional<grey_levels> find_grey_levels(std::span<const std::uint8_t> pixels,
                                            std::span<const std::uint8_t> alpha = {}, int most = 4);

// The first pixel, in raster order, whose alpha is neither 0 nor 255; none when there is none.
std::optional<std::size_t> partly_see_through(std::span<const std::uint8_t> alpha);

// The first opaque pixel whose grey is not one of `greys`; none when there is none.
std::optional<std::size_t> grey_not_among(std::span<const std::uint8_t> pixels,
                                          std::span<const std::uint8_t> alpha,
                                          const grey_levels& greys);

// How many pixels hold each grey value, 0 to 255.
using grey_counts = std::array<std::uint64_t, 256>;
grey_counts count_greys(std::span<const std::uint8_t> pixels);

// How an opaque pixel's grey becomes its colour number: by rank among the levels (the number of
// levels brighter than its own, so the brightest is first), or by its place among greys listed;
// counted from `first`, which is 1 where colour 0 is that of see-through pixels.
struct colour_rule {
    grey_levels greys; // the image's levels to rank, or the greys listed, in order
    bool listed = false;
    std::uint8_t first = 0;
};

// Writes each pixel's colour number to `colours` (one per pixel): 0 where its alpha (if the
// picture has any) is 0, else as the rule says. Every opaque pixel's grey must be among the
// rule's.
void colour_pixels(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> alpha,
                   const colour_rule& rule, std::span<std::uint8_t> colours);

// Packs color indices (0..3, raster order) into 8x8 tiles of 16 bytes each, tiles in reading
// order. Each tile row is two bytes, the low bits of its pixels then the high bits, leftmost
// pixel in bit 7. Width and height must be multiples of 8; `tile_bytes` holds
// width * height / 4 bytes.
void pack_tiles(std::span<const std::uint8_t> indices, std::int32_t width, std::int32_t height,
                std::span<std::uint8_t> tile_bytes);

// Colours and packs the image one band of eight pixel rows at a time, through buffers sized for
// a band and used again for the next, so nothing the size of the image is made; hands each
// band's tile bytes to `take`, in order. Width and height must be multiples of 8.
void pack_in_bands(const grey_image& image, const colour_rule& rule,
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
// tall sprites), and the colours at most 0 and 1 for one bit.
std::vector<std::uint8_t> tiles_in_form(const grey_image& image, const colour_rule& rule,
                                        const tile_form& form);

// The distinct tiles of an image and its map, in reading order.
struct tile_map {
    std::vector<std::uint8_t> tiles; // each new distinct tile once, in order of first appearance
    std::vector<std::uint8_t> map;   // for each 8x8 cell, rows from the top: its tile's number
    std::uint64_t distinct = 0;      // how many distinct tiles the image holds that are new
};

// The tiles numbered from `first`: those of `known` first (a tile set loaded before, each
// distinct, in its order), then each of the image's that is new, at most 256 - first in all;
// distinct means byte for byte. Found by sorting the cells' tiles, in n log n whatever they
// hold: more distinct tiles than the numbers hold gives no tiles and no map, only their count.
tile_map map_tiles(const grey_image& image, const colour_rule& rule, bool one_bit, unsigned first,
                   std::span<const std::uint8_t> known = {});

// A sprite sheet cut into frames, each a metasprite: the hardware sprites that draw it, as
// GBDK's move_metasprite_ex() places them, over a pool of tiles the frames share.
struct metasprite_layout {
    std::int32_t width = 0;   // of a frame, in pixels: a multiple of 8
    std::int32_t height = 0;  // a multiple of 8, or of 16 for 8x16 sprites
    std::int32_t pivot_x = 0; // the frame's point that the metasprite's position names
    std::int32_t pivot_y = 0;
    bool flips = false; // a tile that is another's mirror is that tile, flipped
};

// One hardware sprite of a frame: its offset from the one before (the first's from the pivot,
// each from -127 to 127: -128 ends a table), its tile's number (8x16: the upper tile's), and
// the flip bits of its properties.
struct metasprite_item {
    std::int8_t dy = 0;
    std::int8_t dx = 0;
    std::uint8_t tile = 0;
    std::uint8_t props = 0;
};
inline constexpr std::uint8_t flip_x = 0x20; // left-right
inline constexpr std::uint8_t flip_y = 0x40; // top-bottom

// Every frame's sprites, frame after frame.
struct metasprite_frames {
    std::vector<metasprite_item> items;
    std::vector<std::size_t> ends; // where each frame's items end

    std::size_t size() const { return ends.size(); }
    std::span<const metasprite_item> operator[](std::size_t k) const {
        const std::size_t begin = k == 0 ? 0 : ends[k - 1];
        return std::span(items).subspan(begin, ends[k] - begin);
    }
};

struct metasprite_sheet {
    std::vector<std::uint8_t> tiles; // each distinct tile (8x16: pair) once, in first appearance
    metasprite_frames frames;        // in reading order
    std::uint64_t distinct = 0;      // tiles in the pool, every one counted
    // The first frame whose sprites lie further apart than an offset reaches, if any.
    std::optional<std::size_t> too_far_apart;
};

// The frames of a sheet whose size is a whole number of them, read in reading order, each cut
// into tiles (8x16 pairs, with tall sprites) in reading order, a tile or pair entirely of colour
// 0 left out: colour 0 is what a sprite does not draw. Found in a tree of the tiles' bytes, in
// n log n whatever they hold. Past 256 tiles, no tiles and no frames, only their count; with a
// frame too far apart, no tiles and no frames.
metasprite_sheet cut_metasprites(const grey_image& image, const colour_rule& rule,
                                 const tile_form& form, const metasprite_layout& layout);

} // namespace pindrel
