// What a front end asks for: `pindrel [OPTIONS] IMAGE [NAME]` on the command line, or the same
// options and names from the web page; and the rules they must meet, each written once here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "convert/convert.h"
#include "platform/platform.h"

namespace pindrel {

// Why a command cannot be taken: misuse, exit status 2. `subject` (below) says what with.
enum class misuse {
    none,
    unknown_option,
    takes_no_value,
    needs_value,
    not_a_tile_number,
    not_a_sprite_size,
    first_tile_without_map,
    map_with_tall_sprites,
    no_image,
    not_an_identifier, // a name that is not a C identifier
    reserved_name,     // a name C or its compilers reserve
    option_as_name,    // a name that begins with "--": options go before the image
    same_names,        // the map named as the array
    same_files,        // two of the files a run writes are one (`detail` says which options)
    header_macro_name, // a name the header defines as a macro
    not_a_grey_list,   // --greys: not distinct greys from 0 to 255, separated by commas
    too_many_greys,    // --greys: more greys than the colours hold
    tileset_without_map,
    not_a_frame_size,  // --metasprites: not WxH, multiples of 8 (16 high with 8x16 sprites)
    not_a_pivot,       // --pivot: not X,Y within the frame
    needs_metasprites, // --pivot or --flips without --metasprites
    map_with_metasprites,
    metasprites_header_name, // a name <gb/metasprites.h> declares, with --metasprites
    bank_header_name,        // a name <gb/gb.h> declares, with --bank
    too_many_arguments,      // more than an image and a name after the options
    option_after_image,      // an option-looking word after the image
    not_alone,               // --help or --version with other words
    not_a_bank,              // --bank: not a bank from 1 to 255
    map_file_without_map,    // --map-file without --map
    cgb_with,                // --cgb with an option it does not go with (`subject`)
    needs_cgb,               // an option of the Game Boy Color's without --cgb
    cgb_header_name,         // a name <gb/cgb.h> declares, with --cgb
    names_clash,             // two of the arrays a run writes would have one name
    output_is_image,         // an output that is the image (`subject` the option and its
                             // file, `detail` the image's path)
    output_is_tileset,       // an output that is the tileset
    output_is_palettes,      // an output that is the palettes given (--palettes)
    not_a_colour,            // --transparent=: not #RRGGBB
    not_a_palette_base,      // --palette-base: not 0 to 7
};

struct problem {
    problem() = default;
    problem(misuse what_, std::string subject_ = "", std::string detail_ = "")
        : what(what_), subject(std::move(subject_)), detail(std::move(detail_)) {}

    misuse what = misuse::none;
    std::string subject; // the option or the name it is with, as typed
    std::string detail;  // of two files that are one: the options that name them
    explicit operator bool() const { return what != misuse::none; }
};

// The options, read from their words ("--map", "--first-tile=96", ...): what they ask, or what
// is wrong with them.
struct option_words {
    conversion_options options;
    bool map_named = false; // --map=MAPNAME
    std::string map_name;
    bool help = false;        // --help
    bool version = false;     // --version
    std::string output_path;  // --output=FILE: the C source to FILE, not standard output
    std::string header_path;  // --header=FILE: a header too
    std::string tileset_path; // --tileset=IMAGE: its tiles numbered first
    std::string tiles_path;   // --tiles-file=FILE: the tile bytes, raw
    std::string map_path;     // --map-file=FILE: the map's bytes, raw
    std::string attributes_path; // --attributes-file=FILE: the attributes' bytes, raw
    std::string palettes_path;   // --palettes-file=FILE: the palettes' colours, raw
    std::string rom_path;        // --rom=FILE: a Game Boy ROM that shows the conversion
    std::string given_palettes_path; // --palettes=FILE: palettes to use first
    unsigned bank = 0;        // --bank=N: the source in bank N of a GBDK cartridge; 0: none
    problem wrong;
};
option_words read_options(std::span<const std::string> words);

// How many greys --greys may list with these options: a colour for each, but colour 0 where it
// is the see-through pixels' (--transparent), of 4, or 2 at 1 bit a pixel.
int colours_for_greys(const conversion_options& options);

// One image to convert, and the names of its arrays.
struct request {
    std::string image_path; // "-" is standard input
    std::string array_name;
    std::string map_name; // with a map
    conversion_options options;
    std::string output_path;  // where the C source goes; standard output when empty
    std::string header_path;  // where the header goes; none when empty
    std::string tileset_path; // the image whose tiles a map numbers first; none when empty
    std::string tiles_path;   // where the tile bytes go, raw; none when empty
    std::string map_path;     // where the map's bytes go, raw; none when empty
    std::string attributes_path; // where the attributes' bytes go, raw; none when empty
    std::string palettes_path;   // where the palettes' colours go, raw; none when empty
    std::string rom_path;        // where the ROM that shows the conversion goes; none when empty
    unsigned bank = 0;        // the bank the source is in (1 to 255); 0 for none
    // The palettes to use first, for the Game Boy Color: a file of them, raw or an image; none
    // when empty.
    std::string given_palettes_path;
    // The images come as bytes from the caller (the web page, the library), named by their files'
    // names, rather than from files the tool opens: a refusal says what was wrong with the
    // bytes, for nothing was opened.
    bool handed_bytes = false;
};

// The files a run reads and writes, judged by what they are rather than how they are spelled
// (`identify`, as platform::identify): an output that is the image or the tileset, or two
// outputs that are one file, is misuse. Standard input has no path; what is not a regular file
// (a device, a FIFO) is written into, never replaced, and may be named twice by two spellings.
using identifier =
    std::function<std::optional<platform::file_identity>(const std::string& path)>;
problem check_files(const request& asked, const identifier& identify);

// The names must make C: each a C identifier that C does not reserve, two different ones, none
// a macro of the header, nor a name that a header the source includes declares.
problem check_names(const request& asked);

enum class action {
    help,    // the help text and the options
    version, // the version (--version)
    misuse,  // `wrong` says why
    convert,
};

struct command {
    action what = action::help;
    request asked;
    problem wrong;
};

// True when the first `length` characters of text equal keyword's and text ends right there.
bool string_equals(const char* text, const char* keyword, std::int32_t length);

// The array name for a run given only an image: the file's base name without its extension,
// made into a C identifier, with "_tiles" appended.
std::string default_array_name(const std::string& image_path);

// The map's name for an array's: a final "_tiles" made "_map", or "_map" appended.
std::string default_map_name(const std::string& array_name);

// The base of a sprite sheet's metasprite tables' names: the array's, without a final "_tiles".
std::string metasprite_base(const std::string& array_name);

// The request of an image's file, named, with option words: the map's name as --map gives it,
// or made from the array's.
request request_for(const std::string& image_path, const std::string& array_name,
                    const option_words& read);

// `args` is the whole command line, the program's name first; it may be empty. Options come
// before the image and begin with "-" ("-" alone is standard input); "--" ends them. Without
// options, an image and a name are read as they always were.
command parse_arguments(const std::vector<std::string>& args);

} // namespace pindrel
