// What the command line asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pindrel {

enum class action { help, usage_error, convert };

struct command {
    action what = action::help;
    std::string image_path; // "-" is standard input
    std::string array_name;
};

// True when the first `length` characters of text equal keyword's and text ends right there.
bool string_equals(const char* text, const char* keyword, std::int32_t length);

// The array name for a run given only an image: the file's base name without its extension,
// made into a C identifier, with "_tiles" appended.
std::string default_array_name(const std::string& image_path);

// `args` is the whole command line, the program's name first; it may be empty.
command parse_arguments(const std::vector<std::string>& args);

} // namespace pindrel
