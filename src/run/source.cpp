#include "run/source.h"

#include <string>
#include <vector>

#include "output/c_array.h"
#include "output/c_bank.h"
#include "output/c_metasprites.h"
#include "output/c_palettes.h"

namespace pindrel {

namespace {

void put(std::FILE* out, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

} // namespace

void write_source(std::FILE* out, const request& asked, const output_names& names,
                  const conversion& result) {
    const auto& options = asked.options;
    if (asked.bank != 0) {
        put(out, bank_pragma(asked.bank));
        put(out, bank_include);
    }
    if (options.cgb) {
        put(out, colour_include);
    }
    if (options.metasprites) {
        put(out, metasprites_include);
    }
    if (asked.bank != 0) {
        put(out, "\n");
        put(out, bank_reference(names.array));
    }
    // None where every tile is a tileset's, or every frame of a sheet empty: C has no empty array.
    if (!result.tiles.empty()) {
        write_c_array(out, names.array, result.tiles);
    }
    if (options.metasprites) {
        metasprite_writer tables(out, names.frame_prefix, names.frames);
        std::vector<sprite_item> items;
        for (std::size_t k = 0; k < result.frames.size(); ++k) {
            items.clear();
            for (const auto& item : result.frames[k]) {
                items.push_back({item.dy, item.dx, item.tile, item.props});
            }
            tables.frame(items);
        }
        tables.finish();
    }
    const auto row = static_cast<std::size_t>(result.image().width / 8);
    if (options.map) {
        // A row of the map a line.
        write_c_array(out, names.map, result.map, row);
    }
    if (options.cgb) {
        if (!result.attributes.empty()) { // none for a sprite sheet, whose items carry theirs
            write_c_array(out, names.attributes, result.attributes, options.map ? row : 8);
        }
        put(out, c_palettes(names.palettes, result.palette_colours(), result.palette_art));
    }
}

} // namespace pindrel
