#include "run/names.h"

namespace pindrel {

namespace {

// A name in capitals, every character but letters and digits made "_".
std::string in_capitals(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            c = '_';
        }
    }
    return text;
}

// The guard: the array's name in capitals between the tool's name and "_H", each run of "_"
// made one ("title_tiles" gives PINDREL_TITLE_TILES_H). Not the file's name, which a game's own
// header of the same name guards with; and never a name C reserves (a leading "_" and a capital
// or another "_", or "__" anywhere).
std::string include_guard(const std::string& array_name) {
    const std::string spelled = "PINDREL_" + in_capitals(array_name) + "_H";
    std::string guard;
    for (const char c : spelled) {
        if (c != '_' || guard.back() != '_') {
            guard.push_back(c);
        }
    }
    return guard;
}

} // namespace

output_names names_of(const request& asked) {
    output_names names;
    names.array = asked.array_name;
    names.map = asked.map_name;
    names.base = metasprite_base(asked.array_name);
    names.frame_prefix = names.base + "_metasprite";
    names.frames = names.base + "_metasprites";
    names.palettes = names.base + "_palettes";
    names.attributes = (asked.options.map ? names.map : names.base) + "_attributes";
    names.guard = include_guard(asked.array_name);
    const std::string array = in_capitals(names.array);
    const std::string map = in_capitals(names.map);
    const std::string base = in_capitals(names.base);
    names.count = array + "_COUNT";
    names.start = array + "_START";
    names.map_width = map + "_WIDTH";
    names.map_height = map + "_HEIGHT";
    names.map_first_tile = map + "_FIRST_TILE";
    names.frames_count = in_capitals(names.frames) + "_COUNT";
    names.frame_width = base + "_FRAME_WIDTH";
    names.frame_height = base + "_FRAME_HEIGHT";
    names.pivot_x = base + "_PIVOT_X";
    names.pivot_y = base + "_PIVOT_Y";
    names.tile_height = base + "_TILE_HEIGHT";
    names.palettes_count = base + "_PALETTES_COUNT";
    names.palette_base = base + "_PALETTE_BASE";
    names.bank0_count = array + "_BANK0_COUNT";
    names.bank1_count = array + "_BANK1_COUNT";

    names.macros = {names.guard, names.count};
    if (asked.options.map) {
        names.macros.insert(names.macros.end(),
                            {names.start, names.map_width, names.map_height, names.map_first_tile});
    }
    if (asked.options.metasprites) {
        names.macros.insert(names.macros.end(),
                            {names.frames_count, names.frame_width, names.frame_height,
                             names.pivot_x, names.pivot_y, names.tile_height});
    }
    if (asked.options.cgb) {
        names.macros.push_back(names.palettes_count);
        if (asked.options.palette_base > 0) {
            names.macros.push_back(names.palette_base);
        }
        if (asked.options.map) {
            names.macros.insert(names.macros.end(), {names.bank0_count, names.bank1_count});
        }
    }
    return names;
}

} // namespace pindrel
