/*
 * Turns the argument list into one `command`, holding either a conversion to run or the reason
 * there is none. `parse_arguments` walks the leading options; when it meets none, it hands the
 * whole list to `without_options`, which goes by the argument count and two help words. Names left
 * out are derived in a chain, the array's from the image path and the map's from the array's.
 */
#include "cli/arguments.h"

#include "platform/platform.h"

namespace pindrel {

bool string_equals(const char* text, const char* keyword, std::int32_t length) {
    for (std::int32_t i = 0; i < length; ++i) {
        if (text[i] != keyword[i]) {
            return false; // also stops at a shorter text's terminator
        }
    }
    // Reached only after `length` matches, so with a keyword at least that long the index is never
    // past text's terminator. "information" against "info" with length 4 finds 'r' here and fails.
    return text[length] == '\0';
}

std::string default_array_name(const std::string& image_path) {
    const auto folder_end = image_path.find_last_of(platform::folder_separators());
    // Without a separator, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path.
    std::string stem = image_path == "-" ? "" : image_path.substr(folder_end + 1);
    // Only the last extension goes: "a.tar.gz" leaves "a.tar", while ".png" leaves nothing and
    // becomes "image" below.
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
    // A C identifier cannot start with a digit: "2-up.png" is "2_up" by now and ends as
    // "_2_up_tiles". The stem is never empty here, so stem[0] is a real character.
    if (stem[0] >= '0' && stem[0] <= '9') {
        stem = "_" + stem;
    }
    return stem + "_tiles";
}

std::string default_map_name(const std::string& array_name) {
    constexpr std::string_view tiles = "_tiles";
    return array_name.ends_with(tiles)
               ? array_name.substr(0, array_name.size() - tiles.size()) + "_map"
               : array_name + "_map";
}

namespace {

command asking(action what, std::string image_path = {}, std::string array_name = {}) {
    command cmd;
    cmd.what = what;
    cmd.image_path = std::move(image_path);
    cmd.array_name = std::move(array_name);
    return cmd;
}

// The forms without options, as they always were.
command without_options(const std::vector<std::string>& args) {
    switch (args.size()) {
    case 1:
        return asking(action::help);
    case 2:
        // These words mean help only when they stand alone; followed by a name, "info" is read as
        // an image path.
        if (string_equals(args[1].c_str(), "info", 4) ||
            string_equals(args[1].c_str(), "help", 4)) {
            return asking(action::help);
        }
        return asking(action::convert, args[1], default_array_name(args[1]));
    case 3:
        return asking(action::convert, args[1], args[2]);
    default: // three or more arguments, or none at all, not even the program name
        return asking(action::usage_error);
    }
}

command misused(misuse problem, const std::string& option) {
    command cmd = asking(action::misuse);
    cmd.problem = problem;
    cmd.option = option;
    return cmd;
}

// A tile number: 0 to 255, in decimal digits.
bool tile_number(const std::string& text, unsigned& number) {
    // At most three digits keeps stoul from throwing. "256" passes this test and is stored in
    // `number` before the range check fails, so the value counts only when the result is true.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    number = static_cast<unsigned>(std::stoul(text));
    return number <= 255;
}

} // namespace

command parse_arguments(const std::vector<std::string>& args) {
    std::size_t at = 1;
    bool any = false;
    bool first_tile = false;
    command cmd = asking(action::convert);
    std::string map_name;
    bool map_named = false;
    for (; at < args.size() && args[at].starts_with("--"); ++at) {
        any = true;
        const std::string& arg = args[at];
        if (arg == "--") {
            // Steps over the "--" itself, so that `at` is the image's index, as it is when the
            // loop ends by its condition.
            ++at;
            break;
        }
        // Splits at the first '=', so a value may contain more of them: "--map=a=b" gives the
        // value "a=b".
        const auto equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const bool valued = equals != std::string::npos;
        const std::string value = valued ? arg.substr(equals + 1) : "";
        if (name == "--help" || name == "--1bpp") {
            if (valued) {
                return misused(misuse::takes_no_value, name);
            }
            if (name == "--help") {
                return asking(action::options_help);
            }
            cmd.options.form.one_bit = true;
        } else if (name == "--map") {
            cmd.options.map = true;
            // The last --map wins: a plain one after "--map=x" brings back the derived name.
            map_named = valued;
            map_name = value;
        } else if (name == "--first-tile") {
            if (!valued) {
                return misused(misuse::needs_value, name);
            }
            if (!tile_number(value, cmd.options.first_tile)) {
                return misused(misuse::not_a_tile_number, arg);
            }
            first_tile = true;
        } else if (name == "--sprites") {
            if (!valued) {
                return misused(misuse::needs_value, name);
            }
            if (value != "8x16") {
                return misused(misuse::not_a_sprite_size, arg);
            }
            cmd.options.form.tall_sprites = true;
        } else {
            return misused(misuse::unknown_option, name);
        }
    }
    // A lone "--" counts as an option too, so `pindrel -- info` converts a file called "info"
    // where `pindrel info` shows the help. An empty `args` also leaves here, before the
    // subtraction below could wrap.
    if (!any) {
        return without_options(args);
    }
    // Pairs of options are checked after the loop, so their order on the command line does not
    // matter.
    if (first_tile && !cmd.options.map) {
        return misused(misuse::first_tile_without_map, "--first-tile");
    }
    if (cmd.options.map && cmd.options.form.tall_sprites) {
        return misused(misuse::map_with_tall_sprites, "--map");
    }
    const std::size_t rest = args.size() - at;
    if (rest == 0) {
        return misused(misuse::no_image, "");
    }
    if (rest > 2) {
        return asking(action::usage_error);
    }
    cmd.image_path = args[at];
    cmd.array_name = rest == 2 ? args[at + 1] : default_array_name(args[at]);
    cmd.map_name = map_named ? map_name : default_map_name(cmd.array_name);
    return cmd;
}

} // namespace pindrel
