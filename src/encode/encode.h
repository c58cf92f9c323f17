// Grey pixels to Game Boy tile data: the colour numbers (by brightness, or by greys listed, or
// for the Game Boy Color by each tile's palette) and the 2-bit-per-pixel packing, with memory
// for a band of eight pixel rows only: find_grey_levels over the whole image (or the palettes,
// fewest_palettes and plan_colours), then for each band colour_pixels and pack_tiles
// (pack_in_bands); and the forms the options make of the tiles, and the map.
#pragma once

#include <algorithm>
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

// Each distinct grey's first pixel, in raster order: of every pixel, or, given their alpha, of
// every opaque one. As many as the greys.
std::vector<std::size_t> first_of_each_grey(std::span<const std::uint8_t> pixels,
                                            std::span<const std::uint8_t> alpha = {});

// The first pixel, in raster order, whose alpha is neither 0 nor 255; none when there is none.
std::optional<std::size_t> partly_see_through(std::span<const std::uint8_t> alpha);

// The first opaque pixel whose grey is not one of `greys`; none when there is none.
std::optional<std::size_t> grey_not_among(std::span<const std::uint8_t> pixels,
                                          std::span<const std::uint8_t> alpha,
                                          const grey_levels& greys);

// How many pixels hold each grey value, 0 to 255.
using grey_counts = std::array<std::uint64_t, 256>;
grey_counts count_greys(std::span<const std::uint8_t> pixels);

struct colour_plan; // below

// How an opaque pixel's grey becomes its colour number: by rank among the levels (the number of
// levels brighter than its own, so the brightest is first), or by its place among greys listed;
// counted from `first`, which is 1 where colour 0 is that of see-through pixels. With a plan
// (the Game Boy Color), a pixel's colour is instead its place in its tile's palette.
struct colour_rule {
    grey_levels greys; // the image's levels to rank, or the greys listed, in order
    bool listed = false;
    std::uint8_t first = 0;
    const colour_plan* plan = nullptr;
};

// Writes each pixel's colour number to `colours` (one per pixel): 0 where its alpha (if the
// picture has any) is 0, else as the rule says. Every opaque pixel's grey must be among the
// rule's. (Not for a rule with a plan: pack_in_bands colours those by their tiles.)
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
    // With flips or a second bank (the Game Boy Color's attributes): each cell's bank (0x08)
    // and flip bits (0x20 left-right, 0x40 top-bottom); empty otherwise.
    std::vector<std::uint8_t> cell_bits;
    bool sorted = false; // the cells' hashes met too often, and the tiles were found by sorting
};

// How a map numbers its tiles: from `first`; with `flips`, a tile that mirrors one before it
// (left-right, top-bottom or both) is that tile, flipped; with `second_bank`, past the numbers
// of the first bank, a second bank's 256 numbered from 0 (the Game Boy Color's tile memory).
struct map_numbering {
    unsigned first = 0;
    bool flips = false;
    bool second_bank = false;
    std::optional<std::uint64_t> hash_key{}; // the key of the hash that finds equal tiles:
                                             // by default, one of the run's own
    std::size_t limit() const { return (second_bank ? 512 : 256) - std::min(first, 256u); }
};

// The tiles numbered as `numbering` says: those of `known` first (a tile set loaded before, each
// distinct, in its order), then each of the image's that is new, at most numbering.limit() in
// all; distinct means byte for byte. Found by a keyed hash table, or, where the cells' hashes
// meet too often, by sorting them: n log n at worst whatever they hold. More distinct tiles than
// the numbers hold gives no tiles and no map, only their count.
tile_map map_tiles(const grey_image& image, const colour_rule& rule, bool one_bit,
                   const map_numbering& numbering, std::span<const std::uint8_t> known = {});
inline tile_map map_tiles(const grey_image& image, const colour_rule& rule, bool one_bit,
                          unsigned first, std::span<const std::uint8_t> known = {}) {
    return map_tiles(image, rule, one_bit, map_numbering{first}, known);
}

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
// its properties: the flip bits, and for the Game Boy Color its palette (bits 0-2).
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

// ---- The Game Boy Color: each tile's colours through one of 8 palettes of 4 ----

// A set of at most four colours, ascending, the entries past them 0.
struct colour_set {
    std::array<gbc_colour, 4> colours{};
    std::uint8_t count = 0;
    bool contains(gbc_colour c) const {
        return std::find(colours.begin(), colours.begin() + count, c) != colours.begin() + count;
    }
    friend bool operator==(const colour_set& a, const colour_set& b) {
        return a.count == b.count && a.colours == b.colours;
    }
    friend bool operator<(const colour_set& a, const colour_set& b) {
        return a.colours < b.colours || (a.colours == b.colours && a.count < b.count);
    }
};

// A set as one number, its colours' 15 bits each then its count: sorted as numbers, sets alike
// fall together, at an integer's cost.
inline std::uint64_t packed(const colour_set& s) {
    std::uint64_t key = 0;
    for (std::size_t c = 0; c < 4; ++c) {
        key = key << 15 | s.colours[c];
    }
    return key << 3 | s.count;
}
// Where a set's number lies in a table of 256 sets met lately.
inline std::size_t recent_slot(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 56);
}

// A channel's 8 bits, of its 5 (the top bits repeated below them: 31 is 255).
constexpr std::uint8_t widened(unsigned five_bits) {
    return static_cast<std::uint8_t>(five_bits << 3 | five_bits >> 2);
}
// Whether any pixel of a picture read in colour is not a grey: its channels' top 5 bits are not
// all one.
bool any_colour(const grey_image& image);

// How bright a colour is: the grey the decoder makes of its channels, widened.
unsigned brightness_of(gbc_colour colour);

// An 8x8 tile's pixels as numbers 0 to 3: the low bits of its rows, then the high bits, each a
// 64-bit word of a byte a row, the top row in the lowest byte, the leftmost pixel in a byte's bit
// 7; and which of them are seen (not see-through), in the same form.
struct tile_planes {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};
inline constexpr std::uint64_t every_pixel_seen = ~std::uint64_t{0};

// The tile with each seen pixel's number n made numbers[n], and the rest 0.
tile_planes renumbered(const tile_planes& tile, std::uint64_t seen,
                       const std::array<std::uint8_t, 4>& numbers);

// The opaque colours of each unit of the image (an 8x8 tile, or with tall sprites an 8x16 pair),
// units in reading order; or the first unit of more than `room` colours, and how many it holds.
// Read in one pass over the picture's colours, which keeps what the rest of the conversion
// needs of them: each tile's pixels as their colours' places in their unit's set.
struct unit_colours {
    std::vector<colour_set> sets;
    std::size_t across = 0; // units a row
    int unit_height = 8;
    std::optional<std::size_t> crowded;
    int crowded_count = 0;
    // Each 8x8 tile, in reading order: its pixels' places in its unit's set (0 where see-through),
    // and which are seen (empty where every pixel is).
    std::vector<tile_planes> places;
    std::vector<std::uint64_t> seen;

    std::size_t unit_of_tile(std::size_t tile) const {
        return tile / across / static_cast<std::size_t>(unit_height / 8) * across + tile % across;
    }
    std::uint64_t seen_of(std::size_t tile) const {
        return seen.empty() ? every_pixel_seen : seen[tile];
    }
    // The pixel at a unit's top left, in a picture `width` pixels wide.
    std::size_t corner(std::size_t unit, std::int32_t width) const {
        return unit / across * static_cast<std::size_t>(unit_height) * static_cast<std::size_t>(width) +
               unit % across * 8;
    }
};
unit_colours colours_of_units(const grey_image& image, int unit_height, int room);

// Of each colour, the first pixel in reading order that is seen and has it, or none: looked for
// only in the first row of units whose sets hold it.
std::vector<std::optional<std::size_t>> first_pixels(const grey_image& image,
                                                     const unit_colours& units,
                                                     std::span<const gbc_colour> colours);

// The sets that are no other's subset, each once, largest first (past 4096 distinct sets, each
// distinct set, in order); none of no colour (a tile all see-through fits any palette).
std::vector<colour_set> maximal_sets(std::span<const colour_set> sets);

// What palettes must hold: each unit's colours, in palettes of `room` colours; the palettes
// there already: `given` ones, exactly as they are, and `open` ones (a tileset's), which more
// colours may join up to the room; at most `most` palettes in all.
inline constexpr std::uint64_t palette_search_steps = 80'000'000;
struct palette_problem {
    std::span<const colour_set> sets;
    int room = 4;
    std::span<const colour_set> given{};
    std::span<const colour_set> open{};
    std::size_t most = 8;
    std::uint64_t steps = palette_search_steps;
};

// The fewest new palettes that, with those there, hold every set, as far as the search's steps
// went: where it found a grouping within `most` palettes in all, each open palette with the
// colours that joined it, and the new palettes (each colour set ascending); the palettes in all
// of the best grouping found, and the least every grouping needs, as proved.
struct palette_grouping {
    std::vector<colour_set> open;
    std::vector<colour_set> palettes;
    bool found = false;
    std::size_t fewest_found = SIZE_MAX; // unknown where no search was made
    std::size_t at_least = 0;
    // The grouping found is the fewest that can be.
    bool proved() const { return at_least >= fewest_found; }
};
palette_grouping fewest_palettes(const palette_problem& problem);

// A palette as the hardware holds it: the picture's colours at entries `first` on (1 where
// entry 0 is that of see-through pixels), brightest first; the entries unused are black.
struct gbc_palette {
    std::array<gbc_colour, 4> entries{};
    std::uint8_t first = 0;
    std::uint8_t count = 0;
    bool given = false; // taken exactly as given: no colour joins it
};

// The colours of a palette, as a set.
colour_set colours_of(const gbc_palette& palette);

// A palette with more colours: its own entries as they are, then those of `colours` it does not
// hold, brightest first.
gbc_palette completed(const gbc_palette& palette, const colour_set& colours);

// Palettes given as the hardware holds them, four colours each (entries 0 to 3, from `first`
// where entry 0 is that of see-through pixels), each exactly as given.
std::vector<gbc_palette> given_palettes(std::span<const gbc_colour> colours, std::uint8_t first);

// Palettes as raw bytes (two a colour, little-endian, four colours a palette, as
// --palettes-file writes them): their colours, or none where the bytes are not such (a size
// that is not whole palettes, more than 8 of them, or a colour past 15 bits).
std::optional<std::vector<gbc_colour>> raw_palette_colours(std::span<const std::uint8_t> bytes);

// Which palette each unit's pixels are coloured through; the program loads the palettes from
// palette `base` on, which the attributes and sprites' properties count from. It keeps the
// units it colours (their pixels' places), from which every tile's bytes are made.
struct colour_plan {
    std::vector<gbc_palette> palettes;
    std::vector<std::uint8_t> unit_palette; // units in reading order
    std::uint8_t base = 0;
    unit_colours units;

    // A unit's palette as the program numbers it, past the base.
    std::uint8_t number_of(std::size_t unit) const {
        return static_cast<std::uint8_t>(base + unit_palette[unit]);
    }
    // The palette an 8x8 tile (in reading order) is coloured through.
    const gbc_palette& palette_of_tile(std::size_t tile) const {
        return palettes[unit_palette[units.unit_of_tile(tile)]];
    }
};

// The palettes, those `there` first (given, a tileset's), as they are, then the groups, ordered
// as the units first use them, each brightest first from `first`; and each unit's, the first
// that holds its colours, but with `fewest_tiles` (a map's), one whose colour numbers make the
// unit a tile that another unit already is (with `flips`, or its mirror) where there is one.
colour_plan plan_colours(unit_colours units, std::span<const gbc_palette> there,
                         std::span<const colour_set> groups, std::uint8_t first, bool fewest_tiles,
                         bool flips);

// The 2-bit bytes of the tiles of 8x8 tile row `row` (16 a tile, across the picture), each
// pixel's number its place in its unit's palette (0 where see-through).
void colour_by_plan(const colour_plan& plan, std::size_t row, std::span<std::uint8_t> tile_bytes);

// How many pixels are coloured 0 through their palettes: those a sprite does not draw.
std::uint64_t pixels_of_colour_zero(const colour_plan& plan);

// Each tile's palette, in the order of a form's tiles (reading order, or 8x16 sprites' order).
std::vector<std::uint8_t> palettes_in_form(const colour_plan& plan, std::int32_t width,
                                           std::int32_t height, const tile_form& form);

} // namespace pindrel
