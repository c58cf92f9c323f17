// What the command line asks for: `pindrel [OPTIONS] IMAGE [NAME]`, or the help text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/convert.h"

namespace pindrel {

enum class action {
    help,         // the help text
    options_help, // the help text, then the options (--help)
    usage_error,  // the help text, as a usage error
    misuse,       // an option the command line cannot take: `problem` says why
    convert,
};

// Why the options cannot be taken.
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
};

struct command {
    action what = action::help;
    std::string image_path; // "-" is standard input
    std::string array_name;
    conversion_options options;
    std::string map_name; // with --map
    misuse problem = misuse::none;
    std::string option; // the option the problem is with, as typed
};

// True when the first `length` characters of text equal keyword's and text ends right there.
bool string_equals(const char* text, const char* keyword, std::int32_t length);

// The array name for a run given only an image: the file's base name without its extension,
// made into a C identifier, with "_tiles" appended.
std::string default_array_name(const std::string& image_path);

// The map's name for an array's: a final "_tiles" made "_map", or "_map" appended.
std::string default_map_name(const std::string& array_name);

// `args` is the whole command line, the program's name first; it may be empty. Options come
// before the image and begin with "--"; "--" ends them. Without options, every form is read as
// it always was.
command parse_arguments(const std::vector<std::string>& args);

} // namespace pindrel
