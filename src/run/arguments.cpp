/*
 * Turns the words of a command line into one command: help, version, a conversion, or a misuse
 * with the problem to report. parse_arguments cuts the words into options, image and array name;
 * read_options judges each option and then the options together; request_for joins the results,
 * and check_names judges the names they lead to. check_files stands apart, and compares a
 * request's files through a function its caller supplies. Problems travel as return values, an
 * empty one meaning that nothing is wrong. Checking stops at the first problem, so the order of
 * the checks decides which one the user hears of.
 */
#include "run/arguments.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/platform.h"
#include "run/c_names.h"
#include "run/names.h"

namespace pindrel {

// Equal only if `text` ends exactly where the keyword does: with "info" and 4, "information" fails
// at its fifth character. The keyword must have at least `length` characters, since its own
// terminator is not looked for.
bool string_equals(const char* text, const char* keyword, std::int32_t length) {
    for (std::int32_t i = 0; i < length; ++i) {
        if (text[i] != keyword[i]) {
            return false; // also stops at a shorter text's terminator
        }
    }
    return text[length] == '\0';
}

// Makes a C name from the file's name without its folder and last extension: "art/8-ball.png"
// gives "8-ball", then "8_ball", "_8_ball" and at last "_8_ball_tiles". Standard input gives
// "image_tiles".
std::string default_array_name(const std::string& image_path) {
    // Without a folder this is npos, and npos + 1 wraps to 0 below, so the whole path is kept.
    const auto folder_end = image_path.find_last_of(platform::folder_separators());
    std::string stem = image_path == "-" ? "" : image_path.substr(folder_end + 1);
    if (const auto dot = stem.rfind('.'); dot != std::string::npos) {
        stem.erase(dot);
    }
    // Empty for standard input, and for a name that is all extension, such as ".png".
    if (stem.empty()) {
        stem = "image";
    }
    // Works byte by byte, so a character of several bytes in UTF-8 becomes as many underscores.
    for (char& c : stem) {
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) {
            c = '_';
        }
    }
    // A C identifier cannot begin with a digit.
    if (stem[0] >= '0' && stem[0] <= '9') {
        stem = "_" + stem;
    }
    return stem + "_tiles";
}

// "hero_tiles" gives "hero_map", and so does "hero": the suffix is replaced where it is there, and
// otherwise the new one is added.
std::string default_map_name(const std::string& array_name) {
    constexpr std::string_view tiles = "_tiles";
    return array_name.ends_with(tiles)
               ? array_name.substr(0, array_name.size() - tiles.size()) + "_map"
               : array_name + "_map";
}

std::string metasprite_base(const std::string& array_name) {
    constexpr std::string_view tiles = "_tiles";
    return array_name.ends_with(tiles) ? array_name.substr(0, array_name.size() - tiles.size())
                                       : array_name;
}

namespace {

// A tile number: 0 to 255, in decimal digits.
bool tile_number(const std::string& text, unsigned& number) {
    // The length and the digits are checked first, so that std::stoul has no cause to throw. "300"
    // gets past this and is refused by the range below, with `number` already overwritten: callers
    // must not use it after a false.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    number = static_cast<unsigned>(std::stoul(text));
    return number <= 255;
}

// Greys from 0 to 255, distinct, separated by commas: at most four.
bool grey_list(const std::string& text, grey_levels& greys) {
    // Starts from nothing, so a second --greys replaces the first instead of adding to it.
    greys = {};
    std::size_t at = 0;
    for (;;) {
        const auto comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? comma : comma - at);
        unsigned grey = 0;
        // The count is tested before anything is stored, which keeps the index below within 0 to
        // 3: a fifth item is refused, not written. An empty item, as in "0,,85", fails in
        // tile_number.
        if (greys.count == 4 || !tile_number(item, grey) ||
            std::find(greys.values.begin(), greys.values.begin() + greys.count, grey) !=
                greys.values.begin() + greys.count) {
            return false;
        }
        greys.values[static_cast<std::size_t>(greys.count++)] = static_cast<std::uint8_t>(grey);
        if (comma == std::string::npos) {
            return true;
        }
        // After a trailing comma this equals the text's size, where substr still gives an empty
        // string; the next turn then refuses the list.
        at = comma + 1;
    }
}

// A colour, #RRGGBB in hexadecimal digits of either case.
bool key_colour(const std::string& text, std::optional<std::array<std::uint8_t, 3>>& key) {
    // Seven characters, all digits after the #, leave each pair below a valid number: in
    // "#FF8000", c = 1 takes the "80" at index 3, which is 128.
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        return false;
    }
    std::array<std::uint8_t, 3> channels{};
    for (std::size_t c = 0; c < 3; ++c) {
        channels[c] = static_cast<std::uint8_t>(std::stoul(text.substr(1 + 2 * c, 2), nullptr, 16));
    }
    key = channels;
    return true;
}

// A whole number from 0, in at most five decimal digits.
bool small_number(const std::string& text, std::int32_t& number) {
    // Five digits reach 99999 at most, which std::stoi and the 32-bit result hold with room to
    // spare.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    number = std::stoi(text);
    return true;
}

// Two numbers, "AxB" or "A,B".
bool number_pair(const std::string& text, char between, std::int32_t& a, std::int32_t& b) {
    // Splits at the first separator: "16x16x8" leaves "16x8" as the second number, which
    // small_number refuses. `a` may be set even when the pair fails.
    const auto at = text.find(between);
    return at != std::string::npos && small_number(text.substr(0, at), a) &&
           small_number(text.substr(at + 1), b);
}

// Builds a new result that carries the problem alone: the options read so far are dropped, so a
// caller has to look at `wrong` before any other field.
option_words wrong(misuse what, std::string subject, std::string detail = "") {
    option_words read;
    read.wrong = {what, std::move(subject), std::move(detail)};
    return read;
}

// The files a run writes, each with the option that names it, in the options' order (of the
// option words, or of a request: they name them alike).
struct named_output {
    // Both pointers are borrowed. The paths belong to the object given to outputs_of, which must
    // outlive the array and stay where it is.
    const char* option;
    const std::string* path;
};
template <class Asked> std::array<named_output, 7> outputs_of(const Asked& asked) {
    return {{{"--output", &asked.output_path},
             {"--header", &asked.header_path},
             {"--tiles-file", &asked.tiles_path},
             {"--map-file", &asked.map_path},
             {"--attributes-file", &asked.attributes_path},
             {"--palettes-file", &asked.palettes_path},
             {"--rom", &asked.rom_path}}};
}

// Two of the files a run writes that are one (`same`): the first such pair, in the options'
// order.
template <class Same>
std::optional<problem> same_files(std::span<const named_output> files, const Same& same) {
    // Takes each pair once, as b starts after a. Empty paths are passed over, or two options that
    // were not given would count as one file. `same` gets positions, not paths, so that
    // check_files can look up its identities by them.
    for (std::size_t a = 0; a < files.size(); ++a) {
        for (std::size_t b = a + 1; b < files.size(); ++b) {
            if (!files[a].path->empty() && !files[b].path->empty() && same(a, b)) {
                return problem{misuse::same_files, *files[a].path,
                               std::string(files[a].option) + " and " + files[b].option};
            }
        }
    }
    return std::nullopt;
}

} // namespace

// The most greys that --greys may list: 4 colours, or 2 with --1bpp, less the one that
// --transparent takes. Both together leave 1.
int colours_for_greys(const conversion_options& options) {
    return (options.form.one_bit ? 2 : 4) - (options.transparent ? 1 : 0);
}

// Works in two passes. The loop judges each word by itself and stores its value; the checks after
// it compare options with one another, which has to wait for the last word because options come in
// any order. A repeated option that takes a value overwrites the earlier one.
option_words read_options(std::span<const std::string> words) {
    option_words read;
    // This and palette_base remember that the option was given, which a stored number cannot tell
    // where it equals the default. The *_word strings keep the word as typed, for the problem
    // reported after the loop.
    bool first_tile = false;
    std::string greys_word;
    bool flips = false;
    std::optional<std::pair<std::int32_t, std::int32_t>> pivot;
    std::string frame_word;
    std::string pivot_word;
    bool palette_base = false;
    for (const std::string& word : words) {
        // Only the first = separates, so a value may hold others: "--output=a=b.c" names the file
        // "a=b.c".
        const auto equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const bool valued = equals != std::string::npos;
        const std::string value = valued ? word.substr(equals + 1) : "";
        // Has to come before the next branch, which refuses any value: --transparent is allowed
        // both with a colour and without. "--transparent=" lands here too, and is refused as no
        // colour.
        if (name == "--transparent" && valued) {
            if (!key_colour(value, read.options.key)) {
                return wrong(misuse::not_a_colour, word);
            }
            read.options.transparent = true;
        } else if (name == "--help" || name == "--version" || name == "--1bpp" ||
            name == "--transparent" || name == "--cgb") {
            if (valued) {
                return wrong(misuse::takes_no_value, name);
            }
            // Returns at once, so a mistake in a later word goes unreported, while one in an
            // earlier word has already won. parse_arguments then requires that the option stands
            // alone.
            if (name == "--help" || name == "--version") {
                (name == "--help" ? read.help : read.version) = true;
                return read;
            }
            (name == "--1bpp"          ? read.options.form.one_bit
             : name == "--transparent" ? read.options.transparent
                                       : read.options.cgb) = true;
        } else if (name == "--output" || name == "--header" || name == "--tileset" ||
                   name == "--tiles-file" || name == "--map-file" ||
                   name == "--attributes-file" || name == "--palettes-file" ||
                   name == "--rom" || name == "--palettes") {
            // Covers both "--output" and "--output=", as an absent value is read as an empty one.
            if (value.empty()) {
                return wrong(misuse::needs_value, name);
            }
            (name == "--output"            ? read.output_path
             : name == "--header"          ? read.header_path
             : name == "--tiles-file"      ? read.tiles_path
             : name == "--map-file"        ? read.map_path
             : name == "--attributes-file" ? read.attributes_path
             : name == "--palettes-file"   ? read.palettes_path
             : name == "--rom"             ? read.rom_path
             : name == "--palettes"        ? read.given_palettes_path
                                           : read.tileset_path) = value;
        } else if (name == "--bank") {
            if (!valued) {
                return wrong(misuse::needs_value, name);
            }
            // tile_number admits 0 to 255; 0 is taken out here because a bank of 0 in the request
            // stands for no bank asked for (check_names).
            if (!tile_number(value, read.bank) || read.bank == 0) {
                return wrong(misuse::not_a_bank, word);
            }
        } else if (name == "--palette-base") {
            if (!valued) {
                return wrong(misuse::needs_value, name);
            }
            // The Game Boy Color has eight palettes for the background and eight for sprites,
            // numbered 0 to 7.
            if (!tile_number(value, read.options.palette_base) || read.options.palette_base > 7) {
                return wrong(misuse::not_a_palette_base, word);
            }
            palette_base = true;
        } else if (name == "--flips") {
            if (valued) {
                return wrong(misuse::takes_no_value, name);
            }
            flips = true;
        } else if (name == "--metasprites" || name == "--pivot") {
            if (!valued) {
                return wrong(misuse::needs_value, name);
            }
            if (name == "--metasprites") {
                metasprite_layout layout;
                // Zero needs its own test, since 0 % 8 is 0 as well. "24x16" passes; "20x16" does
                // not, as 20 leaves 4.
                if (!number_pair(value, 'x', layout.width, layout.height) || layout.width == 0 ||
                    layout.height == 0 || layout.width % 8 != 0 || layout.height % 8 != 0) {
                    return wrong(misuse::not_a_frame_size, word);
                }
                read.options.metasprites = layout;
                frame_word = word;
            } else {
                std::int32_t x = 0;
                std::int32_t y = 0;
                if (!number_pair(value, ',', x, y)) {
                    return wrong(misuse::not_a_pivot, word);
                }
                // Kept aside, not put in the layout: --metasprites may come later, or not at all.
                pivot = {x, y};
                pivot_word = word;
            }
        } else if (name == "--greys") {
            if (!valued) {
                return wrong(misuse::needs_value, name);
            }
            if (!grey_list(value, read.options.greys)) {
                return wrong(misuse::not_a_grey_list, word);
            }
            greys_word = word;
        } else if (name == "--map") {
            read.options.map = true;
            // Without a value the map's name is derived from the array's, which is not known until
            // the words after the options are read; request_for does it then.
            read.map_named = valued;
            read.map_name = value;
        } else if (name == "--first-tile") {
            if (!valued) {
                return wrong(misuse::needs_value, name);
            }
            if (!tile_number(value, read.options.first_tile)) {
                return wrong(misuse::not_a_tile_number, word);
            }
            first_tile = true;
        } else if (name == "--sprites") {
            if (!valued) {
                return wrong(misuse::needs_value, name);
            }
            if (value != "8x16") {
                return wrong(misuse::not_a_sprite_size, word);
            }
            read.options.form.tall_sprites = true;
        } else {
            return wrong(misuse::unknown_option, name);
        }
    }
    if (first_tile && !read.options.map) {
        return wrong(misuse::first_tile_without_map, "--first-tile");
    }
    if (read.options.map && read.options.form.tall_sprites) {
        return wrong(misuse::map_with_tall_sprites, "--map");
    }
    const auto files = outputs_of(read);
    // Compares spellings only, without touching the disk: "a.c" given twice is caught here, "a.c"
    // and "./a.c" in check_files.
    if (auto both = same_files(files, [&files](std::size_t a, std::size_t b) {
            return *files[a].path == *files[b].path;
        })) {
        return wrong(misuse::same_files, std::move(both->subject), std::move(both->detail));
    }
    if (!read.map_path.empty() && !read.options.map) {
        return wrong(misuse::map_file_without_map, "--map-file");
    }
    if (!read.tileset_path.empty() && !read.options.map) {
        return wrong(misuse::tileset_without_map, "--tileset");
    }
    // With --transparent, "--greys=0,85,170,255" is refused: 4 greys for 3 colours. No list at all
    // counts 0 and passes.
    if (read.options.greys.count > colours_for_greys(read.options)) {
        return wrong(misuse::too_many_greys, greys_word);
    }
    if (read.options.cgb && (read.options.greys.count > 0 || read.options.form.one_bit)) {
        return wrong(misuse::cgb_with, read.options.greys.count > 0 ? "--greys" : "--1bpp");
    }
    // Goes by whether the option was given, not by its value, so even --palette-base=0 needs
    // --cgb.
    for (const auto& [given, option] :
         {std::pair{!read.attributes_path.empty(), "--attributes-file"},
          std::pair{!read.palettes_path.empty(), "--palettes-file"},
          std::pair{!read.given_palettes_path.empty(), "--palettes"},
          std::pair{palette_base, "--palette-base"}}) {
        if (given && !read.options.cgb) {
            return wrong(misuse::needs_cgb, option);
        }
    }
    auto& layout = read.options.metasprites;
    // A background's tiles flip on the Game Boy Color alone.
    const bool flipped_map = read.options.cgb && read.options.map;
    // --flips has two uses, metasprites or a colour map; --pivot has only the first. Where both
    // are out of place, --pivot is the one reported.
    if (!layout && (pivot || (flips && !flipped_map))) {
        return wrong(misuse::needs_metasprites, pivot ? "--pivot" : "--flips");
    }
    read.options.flips = flips;
    if (layout) {
        if (read.options.map) {
            return wrong(misuse::map_with_metasprites, "--map");
        }
        // A tall sprite covers 16 rows, so a height of 24, a multiple of 8 that passed in the
        // loop, is refused here.
        if (read.options.form.tall_sprites && layout->height % 16 != 0) {
            return wrong(misuse::not_a_frame_size, frame_word);
        }
        layout->flips = flips;
        // The pivot is by default the frame's middle: a 24x16 frame gets 12,8.
        layout->pivot_x = pivot ? pivot->first : layout->width / 2;
        layout->pivot_y = pivot ? pivot->second : layout->height / 2;
        // A pivot on the far edge, equal to the width or height, is allowed. The default is half
        // of each and cannot fail here, so pivot_word is never empty when it is reported.
        if (layout->pivot_x > layout->width || layout->pivot_y > layout->height) {
            return wrong(misuse::not_a_pivot, pivot_word);
        }
    }
    return read;
}

namespace {

// The Game Boy Color's arrays are named from the others: none may bear another's name.
problem check_colour_names(const request& asked) {
    if (!asked.options.cgb) {
        return {};
    }
    const output_names names = names_of(asked);
    std::vector<std::string> arrays{names.array, names.palettes, names.attributes};
    if (asked.options.map) {
        arrays.push_back(names.map);
    }
    // Three or four names, each compared with those after it; the first that occurs twice is
    // reported.
    for (std::size_t a = 0; a < arrays.size(); ++a) {
        for (std::size_t b = a + 1; b < arrays.size(); ++b) {
            if (arrays[a] == arrays[b]) {
                return {misuse::names_clash, arrays[a]};
            }
        }
    }
    return {};
}

// No array may bear the name of one of the header's macros.
problem check_header(const request& asked) {
    // The macros belong to the header, so without one there is nothing to clash with.
    if (asked.header_path.empty()) {
        return {};
    }
    const auto macros = names_of(asked).macros;
    for (const std::string& name : {asked.array_name, asked.map_name}) {
        if (std::find(macros.begin(), macros.end(), name) != macros.end()) {
            return {misuse::header_macro_name, name};
        }
    }
    return {};
}

} // namespace

// Tells whether writing an output would overwrite an input or another output, whatever the paths'
// spellings. `identify` may give nothing for a path, and that path is then left out of the
// comparison.
problem check_files(const request& asked, const identifier& identify) {
    const auto files = outputs_of(asked);
    // Runs parallel to `files`: identities[i] is that of files[i], and stays empty for an option
    // not given. Taking the size from the type of `files` keeps the two in step.
    std::array<std::optional<platform::file_identity>, std::tuple_size_v<decltype(files)>>
        identities;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i].path->empty()) {
            identities[i] = identify(*files[i].path);
        }
    }
    // What is not a regular file is judged by its spelling alone (read_options).
    const auto regular = [&identities](std::size_t i) {
        return identities[i] && !identities[i]->special;
    };
    const struct {
        const std::string& path;
        misuse what;
    } inputs[] = {{asked.image_path, misuse::output_is_image},
                  {asked.tileset_path, misuse::output_is_tileset},
                  {asked.given_palettes_path, misuse::output_is_palettes}};
    for (const auto& input : inputs) {
        if (input.path.empty() || input.path == "-") {
            continue; // standard input has no path
        }
        // Asked for once for each input, then compared with every output. An output that matches
        // is reported as option and path, the input's path as the detail.
        const auto read = identify(input.path);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (read && regular(i) && *identities[i] == *read) {
                return {input.what, std::string(files[i].option) + "=" + *files[i].path,
                        input.path};
            }
        }
    }
    if (auto both = same_files(files, [&](std::size_t a, std::size_t b) {
            // regular() has to come first: it is what makes sure that both identities hold a value
            // before they are dereferenced.
            return regular(a) && regular(b) && *identities[a] == *identities[b];
        })) {
        return *both;
    }
    return {};
}

// Goes from the most telling problem to the least: an option in the name's place, then names that
// C does not allow, then clashes with names that headers declare, and last the clashes among the
// run's own names.
problem check_names(const request& asked) {
    const auto check = [](const std::string& name) -> problem {
        if (!is_c_identifier(name)) {
            return {misuse::not_an_identifier, name};
        }
        if (reserved_in_c(name)) {
            return {misuse::reserved_name, name};
        }
        return {};
    };
    // Catches an option written after the image, as in "hero.png --map", which would otherwise be
    // reported only as a bad identifier. A lone "-" is left to the next check.
    if (asked.array_name.size() > 1 && asked.array_name.starts_with("-")) {
        return {misuse::option_as_name, asked.array_name};
    }
    if (auto wrong_name = check(asked.array_name)) {
        return wrong_name;
    }
    // Looks only at the declarations that the chosen options bring in, so a name that would clash
    // under --cgb is accepted without it.
    const auto included = [&asked](const std::string& name) -> problem {
        if (asked.options.metasprites && declared_for_metasprites(name)) {
            return {misuse::metasprites_header_name, name};
        }
        if (asked.bank != 0 && declared_for_banks(name)) {
            return {misuse::bank_header_name, name};
        }
        if (asked.options.cgb && declared_for_colour(name)) {
            return {misuse::cgb_header_name, name};
        }
        return {};
    };
    if (auto wrong_name = included(asked.array_name)) {
        return wrong_name;
    }
    // Without --map the map's name is empty (request_for), so the checks on it below must not run.
    if (!asked.options.map) {
        if (auto clash = check_colour_names(asked)) {
            return clash;
        }
        return check_header(asked);
    }
    // A derived map name is checked just as one given with --map=.
    if (auto wrong_name = check(asked.map_name)) {
        return wrong_name;
    }
    if (auto wrong_name = included(asked.map_name)) {
        return wrong_name;
    }
    // default_map_name gives a name that differs from the array's, so a match comes from a name
    // given with --map=.
    if (asked.map_name == asked.array_name) {
        return {misuse::same_names, asked.map_name};
    }
    if (auto clash = check_colour_names(asked)) {
        return clash;
    }
    return check_header(asked);
}

request request_for(const std::string& image_path, const std::string& array_name,
                    const option_words& read) {
    // The values are matched to the fields by position. Many neighbours are strings, so two in the
    // wrong order would still compile and send one file's contents to another's path.
    return {image_path,
            array_name,
            read.options.map ? (read.map_named ? read.map_name : default_map_name(array_name))
                             : std::string(),
            read.options,
            read.output_path,
            read.header_path,
            read.tileset_path,
            read.tiles_path,
            read.map_path,
            read.attributes_path,
            read.palettes_path,
            read.rom_path,
            read.bank,
            read.given_palettes_path};
}

namespace {

command asking(action what) {
    command cmd;
    cmd.what = what;
    return cmd;
}

command misused(problem wrong) {
    command cmd = asking(action::misuse);
    cmd.wrong = std::move(wrong);
    return cmd;
}

// An image and its array's name, the options read: misuse when the names do not make C.
command converting(const std::string& image_path, const std::string& array_name,
                   const option_words& read) {
    command cmd = asking(action::convert);
    cmd.asked = request_for(image_path, array_name, read);
    if (auto wrong_names = check_names(cmd.asked)) {
        return misused(std::move(wrong_names));
    }
    return cmd;
}

// A word in an option's place: "-" alone is standard input, and "--" ends the options.
bool option_like(const std::string& word) {
    return word.size() > 1 && word[0] == '-' && word != "--";
}

} // namespace

// Expects the program's own name at args[0], then options, an optional "--", the image and an
// optional array name. With no words after the program's name it answers with the help.
command parse_arguments(const std::vector<std::string>& args) {
    if (args.size() <= 1) {
        return asking(action::help);
    }
    // These words ask for help only when alone: "info hero" converts an image called "info", and
    // "./info" reaches such a file by itself.
    if (args.size() == 2 && (string_equals(args[1].c_str(), "info", 4) ||
                             string_equals(args[1].c_str(), "help", 4) || args[1] == "-h")) {
        return asking(action::help);
    }
    std::size_t at = 1;
    // Stops at the first word that is not an option: the image, "-", "--" or the end. The options
    // are then the words from 1 to at - 1, possibly none.
    while (at < args.size() && option_like(args[at])) {
        ++at;
    }
    const option_words read =
        read_options(std::span(args).subspan(1, at - 1)); // the words before the image or "--"
    if (read.wrong) {
        // A copy, as `read` is const and the detail may be added below. The subject has no =, so
        // it matches the last word only where that had none either: "--output=" gets no such note.
        problem wrong = read.wrong;
        // `--bank 255`: the last option's value given as the next word, which the note shows
        // where it goes.
        if (wrong.what == misuse::needs_value && args[at - 1] == wrong.subject &&
            at < args.size() && args[at] != "--") {
            wrong.detail = args[at];
        }
        return misused(std::move(wrong));
    }
    if (read.help || read.version) {
        const std::string alone = read.help ? "--help" : "--version";
        // Two words, the program and this option, are all it may have: "--help --map" is a misuse.
        return args.size() == 2 ? asking(read.help ? action::help : action::version)
                                : misused({misuse::not_alone, alone});
    }
    // Lets an image's name begin with a dash: in "-- -odd.png" the word after "--" is taken as the
    // image.
    if (at < args.size() && args[at] == "--") {
        ++at;
    }
    const std::size_t rest = args.size() - at;
    if (rest == 0) {
        return misused({misuse::no_image, ""});
    }
    // Too many words often means an option after the image, so that is looked for first and named.
    // With exactly two words left, check_names finds the same mistake in the array name's place.
    if (rest > 2) {
        for (std::size_t extra = at + 1; extra < args.size(); ++extra) {
            if (option_like(args[extra])) {
                return misused({misuse::option_after_image, args[extra]});
            }
        }
        return misused({misuse::too_many_arguments, ""});
    }
    return converting(args[at], rest == 2 ? args[at + 1] : default_array_name(args[at]), read);
}

} // namespace pindrel
