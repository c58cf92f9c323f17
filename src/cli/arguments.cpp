#include "cli/arguments.h"

#include "platform/platform.h"

namespace pindrel {

bool string_equals(const char* text, const char* keyword, std::int32_t length) {
    for (std::int32_t i = 0; i < length; ++i) {
        if (text[i] != keyword[i]) {
            return false; // also stops at a shorter text's terminator
        }
    }
    return text[length] == '\0';
}

std::string default_array_name(const std::string& image_path) {
    const auto folder_end = image_path.find_last_of(platform::folder_separators());
    std::string stem = image_path == "-" ? "" : image_path.substr(folder_end + 1);
    if (const auto dot = stem.rfind('.'); dot != std::string::npos) {
        stem.erase(dot);
    }
    if (stem.empty()) {
        stem = "image";
    }
    for (char& c : stem) {
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) {
            c = '_';
        }
    }
    if (stem[0] >= '0' && stem[0] <= '9') {
        stem = "_" + stem;
    }
    return stem + "_tiles";
}

command parse_arguments(const std::vector<std::string>& args) {
    switch (args.size()) {
    case 1:
        return {action::help, {}, {}};
    case 2:
        if (string_equals(args[1].c_str(), "info", 4) ||
            string_equals(args[1].c_str(), "help", 4)) {
            return {action::help, {}, {}};
        }
        return {action::convert, args[1], default_array_name(args[1])};
    case 3:
        return {action::convert, args[1], args[2]};
    default: // three or more arguments, or none at all, not even the program name
        return {action::usage_error, {}, {}};
    }
}

} // namespace pindrel
