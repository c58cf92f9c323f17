// The names of everything a run writes, derived once from its request: the arrays and tables,
// the header's guard and macros, the bank's reference. The writers take them from here; the
// rules that names must meet (arguments.h) look at them here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "run/arguments.h"

namespace pindrel {

struct output_names {
    std::string array; // NAME: the tiles array, and the bank's reference
    std::string map;   // MAPNAME, with a map
    // BASE: NAME without a final "_tiles", which a sprite sheet's tables are named from.
    std::string base;
    std::string frame_prefix; // BASE_metasprite, which frame k's table adds k to
    std::string frames;       // BASE_metasprites, the table of the frames
    std::string palettes;     // BASE_palettes, for the Game Boy Color
    // Each tile's palette, in the array's order: BASE_attributes; with a map, each cell's
    // attributes: MAPNAME_attributes.
    std::string attributes;
    std::string guard;        // the header's include guard, from NAME

    // The header's macros, each named from what it counts in capitals.
    std::string count;          // NAME_COUNT: the tiles in the array
    std::string start;          // NAME_START, with a map: the tile number of its first tile
    std::string map_width;      // MAPNAME_WIDTH, MAPNAME_HEIGHT, MAPNAME_FIRST_TILE
    std::string map_height;
    std::string map_first_tile;
    std::string frames_count;   // BASE_METASPRITES_COUNT, with metasprites
    std::string frame_width;    // BASE_FRAME_WIDTH, BASE_FRAME_HEIGHT
    std::string frame_height;
    std::string pivot_x;        // BASE_PIVOT_X, BASE_PIVOT_Y
    std::string pivot_y;
    std::string tile_height;    // BASE_TILE_HEIGHT: 8, or 16 with 8x16 sprites
    std::string palettes_count; // BASE_PALETTES_COUNT, for the Game Boy Color
    std::string palette_base;   // BASE_PALETTE_BASE, with --palette-base: where they load
    std::string bank0_count;    // NAME_BANK0_COUNT, NAME_BANK1_COUNT: with a Game Boy Color map,
    std::string bank1_count;    // the array's tiles in each bank of the tile memory

    std::string frame(std::size_t k) const { return frame_prefix + std::to_string(k); }
    // Every macro the header defines for the request, its guard first.
    std::vector<std::string> macros;
};

output_names names_of(const request& asked);

} // namespace pindrel
