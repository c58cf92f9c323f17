// One conversion, from an image's bytes to its Game Boy tile bytes, and everything a front end
// shows of it: the command line writes its array or its message from this, the web page draws
// it, the fuzzers feed it any bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "decode/load.h"
#include "encode/encode.h"

namespace pindrel {

// How to convert: the command line's options.
struct conversion_options {
    bool map = false;        // each distinct tile once, and the map of which goes where
    unsigned first_tile = 0; // the map's first tile number, 0 to 255
    tile_form form;          // 1 bit a pixel; the order of 8x16 sprites (not with a map)
    // Pixels whose alpha is 0 are colour 0; the opaque pixels' colours count from 1.
    bool transparent = false;
    // The greys of the colours, in order (from colour 1 with `transparent`): none, or 1 to 4
    // distinct greys, which every opaque pixel's must be one of.
    grey_levels greys;
    // A sprite sheet of frames this size, each a metasprite (not with a map).
    std::optional<metasprite_layout> metasprites;
    // For the Game Boy Color: the picture in colour, each tile through one of at most 8
    // palettes of 4 colours, the fewest that can be (not with `greys` or 1 bit a pixel); with a
    // map, its tiles in two banks, and with `flips` a mirrored tile that tile, flipped.
    bool cgb = false;
    bool flips = false;
    // With `transparent`: pixels of this colour are see-through as alpha 0 is (for the Game Boy
    // Color, those of its colour; in grey, those of its grey).
    std::optional<std::array<std::uint8_t, 3>> key;
    // For the Game Boy Color: the image's palettes are numbered from this one (0 to 7) in its
    // attributes and its sprites' properties, where the program loads them.
    unsigned palette_base = 0;
};

struct conversion {
    enum class outcome {
        converted,
        refused, // by the decoding front: `reason` says why, and there is no picture
        width_not_multiple,
        height_not_multiple,
        height_not_multiple_of_16, // for 8x16 sprites
        partly_see_through,        // with `transparent`: a pixel of alpha neither 0 nor 255
        grey_not_listed,           // with `greys`: an opaque pixel of a grey not listed
        too_many_colors,
        more_than_two_colors,       // for 1 bit a pixel
        too_many_opaque_colors,     // with `transparent`: more than three
        more_than_one_opaque_color, // with `transparent`, for 1 bit a pixel
        too_many_tiles,             // more distinct tiles than the map's numbers hold
        tileset_refused,            // `tileset` says why
        not_whole_frames,           // a sheet that is not a whole number of frames
        too_many_sprite_tiles,      // more than 256 tiles for a sheet's sprites
        sprites_too_far_apart,      // a frame's offsets beyond a metasprite's (`frame`)
        crowded_tile,               // with `cgb`: a tile (`pixel` its top left) of more colours
                                    // than a palette holds (`colour_count`)
        too_many_palettes,          // with `cgb`: more than 8 (`palettes_needed`, `proved`)
        palettes_unfound,           // with `cgb`: the search ran out before it found 8 or fewer
        palettes_refused,           // the palettes given are not palettes (`palettes_reason`:
                                    // the decoder's, where it could not read them)
        fits_no_palette,            // a tile (`pixel`) fits none of the palettes given, and
                                    // there is no room for another
    };
    outcome what = outcome::refused;
    refusal reason = refusal::none;
    // The decoded picture, whatever became of it after decoding.
    std::optional<decoded_image> picture;
    // Where the options do not count it (without `transparent`): each pixel's alpha, kept apart
    // from the picture, to be seen and told of; empty when every pixel is opaque.
    std::vector<std::uint8_t> alpha_seen;
    // The tile bytes, when converted: 16 a tile (8 for 1 bit), tiles in reading order (in 8x16
    // sprites' order; with a map, each distinct tile once, but those of the tileset).
    std::vector<std::uint8_t> tiles;
    // With a map: the tile number of each 8x8 cell, rows from the top; how many distinct tiles
    // the image holds that are not the tileset's, and how many the numbers hold.
    std::vector<std::uint8_t> map;
    std::uint64_t distinct_tiles = 0;
    unsigned tile_limit = 0;
    // With a tileset: how many distinct tiles it holds, numbered first; its own conversion.
    std::uint64_t tileset_tiles = 0;
    std::shared_ptr<const conversion> tileset;
    // The pixel an outcome names (raster order): one partly see-through, or of a grey not listed.
    std::size_t pixel = 0;
    // With metasprites: each frame's hardware sprites, in reading order; the frame an outcome
    // names.
    metasprite_frames frames;
    std::size_t frame = 0;
    std::int32_t frame_width = 0;
    std::int32_t frame_height = 0;
    // With `cgb`: the palettes (a tileset's first); each tile's palette, in the array's order
    // (with a map, each cell's attributes: palette, bank 0x08, flips 0x20 and 0x40; none for a
    // sprite sheet, whose items carry theirs). Refused: a crowded tile's colours; the palettes
    // needed, exactly (`proved`) or at least.
    std::vector<gbc_palette> palettes;
    std::vector<std::uint8_t> attributes;
    int colour_count = 0; // a crowded tile's colours; of too many greys, the image's greys
    int palette_room = 4; // the colours a palette holds besides see-through colour 0
    std::size_t palettes_needed = 0;
    bool proved = true; // converted: the palettes are the fewest (else `palettes_needed` at least)
    refusal palettes_reason = refusal::none;
    // Sprites of the Game Boy Color, of opaque art: the pixels of colour 0, which a sprite does
    // not draw.
    std::uint64_t undrawn = 0;
    // Refused for more greys than the colours hold (too_many_colors, too_many_opaque_colors):
    // how many the image holds (`colour_count`), the first pixel of the first grey past them
    // (`pixel`), and whether, having colour, the Game Boy Color takes it as it is (--cgb).
    bool cgb_converts = false;
    bool colour_seen = false; // refused for its greys, and the image has colour

    grey_image image() const {
        return picture
                   ? grey_image{picture->width, picture->height, picture->grey(), picture->alpha(),
                                picture->rgb()}
                   : grey_image{};
    }
    // The palettes' entries as the art has them: for each of palette_colours(), the 8-bit colour
    // (0xRRGGBB) of the first pixel of that colour in the image (or its tileset, or the palettes
    // given as an image), else its channels widened.
    std::vector<std::uint32_t> palette_art;
    // The palettes' entries, four a palette, as the hardware holds them.
    std::vector<gbc_colour> palette_colours() const {
        std::vector<gbc_colour> colours;
        for (const auto& p : palettes) {
            colours.insert(colours.end(), p.entries.begin(), p.entries.end());
        }
        return colours;
    }
    // How many of the picture's pixels hold each grey: counted when asked for, since only the
    // web page shows them.
    grey_counts greys() const { return count_greys(image().pixels); }
};

// `load` says how to decode: in which box, if any (decode/load.h). With `tileset`, the bytes of
// an image whose distinct tiles a map numbers first (`options.map`), converted with the same
// options, and decoded in the same box.
// With `palettes`, the bytes of palettes to use first (the Game Boy Color): raw, as
// --palettes-file writes them, or an image, each row of 4 pixels a palette.
conversion convert_image(std::span<const std::uint8_t> bytes,
                         const conversion_options& options = {}, const load_options& load = {},
                         std::optional<std::span<const std::uint8_t>> tileset = std::nullopt,
                         std::optional<std::span<const std::uint8_t>> palettes = std::nullopt);

} // namespace pindrel
