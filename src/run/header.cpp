/*
 * Turns a finished conversion into the text of a C header, and checks that its arrays fit one
 * cartridge bank. arrays_of decides which arrays exist and how large they are; beyond_bank adds up
 * their bytes and header_text declares them, so both follow one list. The options choose which
 * defines and includes join the text, and c_header puts the pieces together.
 */
#include "run/header.h"

#include <algorithm>

#include "output/c_bank.h"
#include "output/c_header.h"
#include "output/c_metasprites.h"
#include "output/c_palettes.h"
#include "run/names.h"

namespace pindrel {

std::vector<c_declaration> arrays_of(const request& asked, const conversion& result) {
    const output_names names = names_of(asked);
    const auto& options = asked.options;
    // A metasprite_t is four bytes; a pointer, two; a palette's colour, two.
    std::vector<c_declaration> arrays;
    if (!result.tiles.empty()) { // none, where every tile is the tileset's
        arrays.push_back({names.array, result.tiles.size()});
    }
    // Each frame is declared one item longer than its sprites, for the terminator that ends a GBDK
    // metasprite: 3 sprites make 4 items, 16 bytes. A frame with no sprites still has one item.
    if (options.metasprites) {
        for (std::size_t k = 0; k < result.frames.size(); ++k) {
            arrays.push_back(
                {names.frame(k), result.frames[k].size() + 1, "const metasprite_t", 4});
        }
        arrays.push_back({names.frames, result.frames.size(), "const metasprite_t* const", 2});
    }
    if (options.map) {
        arrays.push_back({names.map, result.map.size()});
    }
    if (options.cgb) {
        if (!result.attributes.empty()) {
            arrays.push_back({names.attributes, result.attributes.size()});
        }
        // Four colours count for each palette, however many the image uses: 8 palettes are 32
        // colours, 64 bytes.
        arrays.push_back(
            {names.palettes, 4 * result.palettes.size(), "const palette_color_t", 2});
    }
    return arrays;
}

// Bank 0 stands for no bank asked for, so nothing is checked. Exactly 16384 bytes still fit; from
// 16385 the sum itself is returned, for the message to state.
std::optional<std::uint64_t> beyond_bank(const request& asked, const conversion& result) {
    if (asked.bank == 0) {
        return std::nullopt;
    }
    std::uint64_t bytes = 0;
    for (const auto& array : arrays_of(asked, result)) {
        bytes += array.size * array.element_bytes;
    }
    return bytes > bank_bytes ? std::optional(bytes) : std::nullopt;
}

std::string header_text(const request& asked, const conversion& result) {
    const output_names names = names_of(asked);
    const auto& options = asked.options;
    const grey_image image = result.image();
    // The tiles are held as bytes, so 320 bytes at 16 a tile count as 20.
    std::vector<c_define> defines{{names.count, result.tiles.size() / options.form.tile_size()}};
    if (options.map) {
        // Where the array's tiles go: after the tileset's, which are numbered first.
        defines.push_back({names.start, options.first_tile + result.tileset_tiles});
        defines.push_back({names.map_width, static_cast<std::uint64_t>(image.width) / 8});
        defines.push_back({names.map_height, static_cast<std::uint64_t>(image.height) / 8});
        defines.push_back({names.map_first_tile, options.first_tile});
    }
    if (options.cgb) {
        defines.push_back({names.palettes_count, result.palettes.size()});
        if (options.palette_base > 0) { // where the program loads them
            defines.push_back({names.palette_base, options.palette_base});
        }
        if (options.map) {
            // The array holds bank 0's tiles, then bank 1's: bank 0 holds the numbers from the
            // first tile to 255, after the tileset's.
            const std::uint64_t tiles = result.tiles.size() / options.form.tile_size();
            const std::uint64_t room = 256 - options.first_tile;
            // The comparison comes before the subtraction because these numbers are unsigned: a
            // tileset that fills bank 0 must give 0, not wrap. From first tile 128, room is 128;
            // 100 tileset tiles leave 28, so 50 new tiles split into 28 and 22.
            const std::uint64_t in_first =
                std::min(tiles, room > result.tileset_tiles ? room - result.tileset_tiles : 0);
            defines.push_back({names.bank0_count, in_first});
            defines.push_back({names.bank1_count, tiles - in_first});
        }
    }
    if (const auto& sheet = options.metasprites) {
        // The cast expects no negative value, which would turn into a huge number.
        const auto value = [](std::int32_t v) { return static_cast<std::uint64_t>(v); };
        defines.push_back({names.frames_count, result.frames.size()});
        defines.push_back({names.frame_width, value(sheet->width)});
        defines.push_back({names.frame_height, value(sheet->height)});
        defines.push_back({names.pivot_x, value(sheet->pivot_x)});
        defines.push_back({names.pivot_y, value(sheet->pivot_y)});
        defines.push_back({names.tile_height, options.form.tall_sprites ? 16u : 8u});
    }
    const std::vector<c_declaration> arrays = arrays_of(asked, result);
    std::string includes;
    std::string references;
    // The declarations below use types that these includes bring, so an option that adds a typed
    // array must add its include too.
    if (asked.bank != 0) {
        includes.append(bank_include);
        references = bank_reference_extern(names.array);
    }
    if (options.cgb) {
        includes.append(colour_include);
    }
    if (options.metasprites) {
        includes.append(metasprites_include);
    }
    return c_header(names.guard, includes, defines, references, arrays);
}

} // namespace pindrel
