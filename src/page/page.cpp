// The web page's module (web/): the command line's own conversion of an image's bytes, and all
// the page shows of it. Each function is an export the page's worker calls; the result is read
// through the functions below it, so that the page knows nothing of how it is laid out. An
// image is decoded once, by pindrel_convert; pindrel_write then writes its arrays under any
// name, as often as the name changes. The arrays and the messages go to the module's standard
// output and error, as the command line writes them; the page's worker keeps the box.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "input/input.h"
#include "run/arguments.h"
#include "run/header.h"
#include "run/rom.h"
#include "run/run.h"

#define PINDREL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

struct page_result {
    std::string file;         // the file's name, as the command line would be given it
    std::string default_name; // the name the command line gives the file
    pindrel::option_words options;
    pindrel::conversion conversion;
    pindrel::grey_counts greys{};
    // Of a picture read in colour, which the page draws: each pixel's grey and colour.
    std::vector<std::uint8_t> grey_values;
    std::vector<pindrel::gbc_colour> colours;
    std::string map_name; // of the arrays last written
    std::string header;   // last written
    std::vector<pindrel::gbc_colour> palette_colours; // as pindrel_palette_colours last read them
    std::vector<std::uint8_t> rom;                     // of the arrays last written
    std::vector<std::uint8_t> screen;                  // what the ROM shows, for a game's
};

// Words ended by a NUL each.
std::vector<std::string> words_of(const char* text, std::size_t size) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < size;) {
        const std::size_t end = std::string_view(text + at, size - at).find('\0');
        words.emplace_back(text + at, end == std::string_view::npos ? size - at : end);
        at += words.back().size() + 1;
    }
    return words;
}

} // namespace

// Room for `size` bytes, which the page writes there and hands to a function that takes them.
PINDREL_EXPORT(pindrel_room) std::uint8_t* pindrel_room(std::size_t size) {
    return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

// The conversion of the image's bytes, `file_name` its file's name, with the command line's
// option words (each ended by a NUL) in `options`, as `pindrel [OPTIONS] FILE` makes it; where
// the words name a tileset (--tileset=NAME), its bytes are `tileset` (none where it could not be
// read: null); and where they name palettes to use first (--palettes=NAME), their bytes are
// `palettes`. Frees the five blocks it is given. The result is the page's until it frees it.
// Options the command line would not take convert nothing: pindrel_write tells them.
PINDREL_EXPORT(pindrel_convert)
page_result* pindrel_convert(std::uint8_t* bytes, std::size_t size, char* file_name,
                             std::size_t file_name_size, char* options, std::size_t options_size,
                             std::uint8_t* tileset, std::size_t tileset_size,
                             std::uint8_t* palettes, std::size_t palettes_size) {
    auto* result = new page_result;
    result->file.assign(file_name, file_name_size);
    result->default_name = pindrel::default_array_name(result->file);
    result->options = pindrel::read_options(words_of(options, options_size));
    std::free(file_name);
    std::free(options);
    // What the tool cannot read comes as no bytes (a folder, or a file larger than it reads,
    // which the page does not read).
    const auto readable = [](std::uint8_t* data, std::size_t length) {
        return data && length <= pindrel::max_input_size
                   ? std::optional(std::span<const std::uint8_t>(data, length))
                   : std::nullopt;
    };
    if (result->options.help) { // not an option of the page's
        result->options.wrong = {pindrel::misuse::unknown_option, "--help"};
    }
    if (!result->options.wrong) {
        auto asked = pindrel::request_for(result->file, result->default_name, result->options);
        asked.handed_bytes = true;
        result->conversion = pindrel::convert_request(
            asked, {readable(bytes, size), readable(tileset, tileset_size),
                    readable(palettes, palettes_size)});
        const auto& picture = result->conversion.picture;
        if (picture && !picture->rgb().empty()) {
            result->grey_values = pindrel::greys_of(*picture);
            result->greys = pindrel::count_greys(result->grey_values);
            for (std::size_t p = 0; p < picture->pixel_count(); ++p) {
                result->colours.push_back(picture->rgb().colour(p));
            }
        } else {
            result->greys = result->conversion.greys();
        }
    }
    std::free(bytes);
    std::free(tileset);
    std::free(palettes);
    return result;
}

// What `pindrel [OPTIONS] FILE NAME` writes, NAME being `name`, with the map (where the options
// ask for one) named `map_name` when `map_named`, else as the command line names it from NAME,
// and a header (--header=HEADER) where `header` names one: the arrays on standard output and the
// header kept for pindrel_header, or the message on standard error. Returns the exit status.
// Frees the blocks it is given.
PINDREL_EXPORT(pindrel_write)
int pindrel_write(page_result* result, char* name, std::size_t name_size, char* map_name,
                  std::size_t map_name_size, int map_named, char* header, std::size_t header_size) {
    auto asked = pindrel::request_for(result->file, std::string(name, name_size), result->options);
    asked.handed_bytes = true;
    if (asked.options.map && map_named) {
        asked.map_name.assign(map_name, map_name_size);
    }
    asked.header_path.assign(header, header_size);
    std::free(name);
    std::free(map_name);
    std::free(header);
    result->map_name = asked.map_name;
    result->header.clear();
    result->rom.clear();
    result->screen.clear();
    if (result->options.wrong) {
        return pindrel::tell_misuse(result->options.wrong, stderr);
    }
    if (const auto wrong = pindrel::check_names(asked)) {
        return pindrel::tell_misuse(wrong, stderr);
    }
    const int status = pindrel::report(asked, result->conversion, {stdout}, stderr);
    if (status == 0 && !asked.header_path.empty()) {
        result->header = pindrel::header_text(asked, result->conversion);
    }
    if (status == 0) {
        result->screen = pindrel::screen_of(asked, result->conversion);
        result->rom = pindrel::rom_of(asked, result->screen);
    }
    return status;
}

// The map's name in what pindrel_write last wrote, NUL-terminated; empty without a map.
PINDREL_EXPORT(pindrel_map_name) const char* pindrel_map_name(const page_result* result) {
    return result->map_name.c_str();
}

// The ROM that shows what pindrel_write last wrote (--rom), as the command line writes it; none
// where it wrote a message.
PINDREL_EXPORT(pindrel_rom) const std::uint8_t* pindrel_rom(const page_result* result) {
    return result->rom.data();
}
PINDREL_EXPORT(pindrel_rom_size) std::size_t pindrel_rom_size(const page_result* result) {
    return result->rom.size();
}

// The screen that ROM shows, which a game's ROM takes (pindrel_game_rom).
PINDREL_EXPORT(pindrel_screen) const std::uint8_t* pindrel_screen(const page_result* result) {
    return result->screen.data();
}
PINDREL_EXPORT(pindrel_screen_size) std::size_t pindrel_screen_size(const page_result* result) {
    return result->screen.size();
}

// A game's ROM of `count` screens (1 to 255) laid end to end in `screens`, `sizes` their sizes,
// titled `title`: Select shows the next. Frees the three blocks it is given; the bytes are the
// page's until it frees them (pindrel_bytes_free). None (null) for no screens or too many.
PINDREL_EXPORT(pindrel_game_rom)
std::vector<std::uint8_t>* pindrel_game_rom(std::uint8_t* screens, std::size_t size,
                                            std::uint32_t* sizes, std::size_t count, char* title,
                                            std::size_t title_size) {
    std::vector<std::vector<std::uint8_t>> each;
    std::size_t at = 0;
    for (std::size_t k = 0; k < count && at + sizes[k] <= size; ++k) {
        each.emplace_back(screens + at, screens + at + sizes[k]);
        at += sizes[k];
    }
    const bool whole = !each.empty() && each.size() == count && count <= 255;
    auto* rom = whole ? new std::vector<std::uint8_t>(
                            pindrel::game_rom_of(each, std::string_view(title, title_size)))
                      : nullptr;
    std::free(screens);
    std::free(sizes);
    std::free(title);
    return rom;
}
PINDREL_EXPORT(pindrel_bytes) const std::uint8_t* pindrel_bytes(const std::vector<std::uint8_t>* bytes) {
    return bytes->data();
}
PINDREL_EXPORT(pindrel_bytes_size) std::size_t pindrel_bytes_size(const std::vector<std::uint8_t>* bytes) {
    return bytes->size();
}
PINDREL_EXPORT(pindrel_bytes_free) void pindrel_bytes_free(std::vector<std::uint8_t>* bytes) {
    delete bytes;
}

// The header pindrel_write last wrote, NUL-terminated; empty where none was asked for.
PINDREL_EXPORT(pindrel_header) const char* pindrel_header(const page_result* result) {
    return result->header.c_str();
}

PINDREL_EXPORT(pindrel_free) void pindrel_free(page_result* result) {
    delete result;
}

// Whether the option words were misuse: nothing was converted, and pindrel_write tells why.
PINDREL_EXPORT(pindrel_options_refused) int pindrel_options_refused(const page_result* result) {
    return result->options.wrong ? 1 : 0;
}

// Each pixel's alpha, as the picture's greys (0 see-through, 255 opaque), whether the options
// count it or not: none (null) where every pixel is opaque.
PINDREL_EXPORT(pindrel_alpha) const std::uint8_t* pindrel_alpha(const page_result* result) {
    const auto& c = result->conversion;
    const auto counted = c.image().alpha;
    return !counted.empty() ? counted.data() : c.alpha_seen.empty() ? nullptr : c.alpha_seen.data();
}

// The name the command line gives the file, NUL-terminated.
PINDREL_EXPORT(pindrel_default_name) const char* pindrel_default_name(const page_result* result) {
    return result->default_name.c_str();
}

// The decoded picture: 0 x 0 where there is none.
PINDREL_EXPORT(pindrel_width) std::int32_t pindrel_width(const page_result* result) {
    return result->conversion.image().width;
}
PINDREL_EXPORT(pindrel_height) std::int32_t pindrel_height(const page_result* result) {
    return result->conversion.image().height;
}
// width x height grey values, rows from the top.
PINDREL_EXPORT(pindrel_grey) const std::uint8_t* pindrel_grey(const page_result* result) {
    return result->grey_values.empty() ? result->conversion.image().pixels.data()
                                       : result->grey_values.data();
}
// How many pixels hold the grey `g`.
PINDREL_EXPORT(pindrel_grey_count) double pindrel_grey_count(const page_result* result, int g) {
    return static_cast<double>(result->greys[static_cast<std::size_t>(g & 255)]);
}

// With --map: the map, how many distinct tiles the image holds, and how many the numbers hold.
PINDREL_EXPORT(pindrel_map) const std::uint8_t* pindrel_map(const page_result* result) {
    return result->conversion.map.data();
}
PINDREL_EXPORT(pindrel_map_size) std::size_t pindrel_map_size(const page_result* result) {
    return result->conversion.map.size();
}
PINDREL_EXPORT(pindrel_distinct_tiles) double pindrel_distinct_tiles(const page_result* result) {
    return static_cast<double>(result->conversion.distinct_tiles);
}
PINDREL_EXPORT(pindrel_tile_limit) unsigned pindrel_tile_limit(const page_result* result) {
    return result->conversion.tile_limit;
}

// The tile bytes, when converted.
PINDREL_EXPORT(pindrel_tiles) const std::uint8_t* pindrel_tiles(const page_result* result) {
    return result->conversion.tiles.data();
}
PINDREL_EXPORT(pindrel_tiles_size) std::size_t pindrel_tiles_size(const page_result* result) {
    return result->conversion.tiles.size();
}

// With --tileset: the tileset's tiles, which the map numbers first (none without one).
PINDREL_EXPORT(pindrel_tileset_tiles)
const std::uint8_t* pindrel_tileset_tiles(const page_result* result) {
    const auto& set = result->conversion.tileset;
    return set ? set->tiles.data() : nullptr;
}
PINDREL_EXPORT(pindrel_tileset_tiles_size)
std::size_t pindrel_tileset_tiles_size(const page_result* result) {
    const auto& set = result->conversion.tileset;
    return set ? set->tiles.size() : 0;
}

// With --metasprites: every frame's hardware sprites, frame after frame, four bytes each (dy and
// dx as signed bytes, the tile's number, the properties); how many there are; and where frame k's
// end, for the frames from 0 to pindrel_frame_count.
static_assert(sizeof(pindrel::metasprite_item) == 4);
PINDREL_EXPORT(pindrel_frame_items)
const pindrel::metasprite_item* pindrel_frame_items(const page_result* result) {
    return result->conversion.frames.items.data();
}
PINDREL_EXPORT(pindrel_frame_items_size)
std::size_t pindrel_frame_items_size(const page_result* result) {
    return result->conversion.frames.items.size();
}
PINDREL_EXPORT(pindrel_frame_count) std::size_t pindrel_frame_count(const page_result* result) {
    return result->conversion.frames.size();
}
PINDREL_EXPORT(pindrel_frame_end)
std::size_t pindrel_frame_end(const page_result* result, std::size_t k) {
    return k < result->conversion.frames.size() ? result->conversion.frames.ends[k] : 0;
}

// With --cgb: the palettes' colours, four a palette (15 bits each: red in bits 0-4, green 5-9,
// blue 10-14), and the attributes (each tile's palette in the array's order; with a map, each
// cell's: palette, bank 0x08, flips 0x20 and 0x40).
PINDREL_EXPORT(pindrel_palette_colours)
const std::uint16_t* pindrel_palette_colours(page_result* result) {
    result->palette_colours = result->conversion.palette_colours();
    return result->palette_colours.data();
}
PINDREL_EXPORT(pindrel_palette_colours_size)
std::size_t pindrel_palette_colours_size(const page_result* result) {
    return 4 * result->conversion.palettes.size();
}
// Each of those colours as the art has it, as the source's RGB8 writes it: 0xRRGGBB.
PINDREL_EXPORT(pindrel_palette_art) const std::uint32_t* pindrel_palette_art(const page_result* result) {
    return result->conversion.palette_art.data();
}
PINDREL_EXPORT(pindrel_attributes) const std::uint8_t* pindrel_attributes(const page_result* result) {
    return result->conversion.attributes.data();
}
PINDREL_EXPORT(pindrel_attributes_size)
std::size_t pindrel_attributes_size(const page_result* result) {
    return result->conversion.attributes.size();
}
// Refused for more greys than the colours hold: whether the image has colour, and whether the
// Game Boy Color takes it as it is (--cgb converts it, as the message's note says).
PINDREL_EXPORT(pindrel_colour_seen) int pindrel_colour_seen(const page_result* result) {
    return result->conversion.colour_seen ? 1 : 0;
}
PINDREL_EXPORT(pindrel_cgb_converts) int pindrel_cgb_converts(const page_result* result) {
    return result->conversion.cgb_converts ? 1 : 0;
}

// Each pixel's colour, as the palettes hold colours, where the image was read in colour.
PINDREL_EXPORT(pindrel_colours) const std::uint16_t* pindrel_colours(const page_result* result) {
    return result->colours.empty() ? nullptr : result->colours.data();
}
