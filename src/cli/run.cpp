#include "cli/run.h"

#include <cerrno>
#include <initializer_list>
#include <string>
#include <string_view>

#include "cli/text.h"
#include "input/input.h"
#include "output/c_array.h"
#include "platform/platform.h"

namespace pindrel {

namespace {

// A message with each "%s" in turn made one of `values`, as typed: as printf would, with no
// printf to pull into the WebAssembly module, which compiles all it holds.
std::string filled(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string message;
    for (const std::string_view value : values) {
        const auto at = format.find("%s");
        message.append(format.substr(0, at)).append(value);
        format.remove_prefix(at + 2);
    }
    return message.append(format);
}

std::string unable_to_open(const std::string& path) {
    return filled(text::unable_to_open, {path});
}

std::string message_for(misuse problem, const std::string& option) {
    switch (problem) {
    case misuse::unknown_option:
        return filled(text::unknown_option, {option});
    case misuse::takes_no_value:
        return filled(text::takes_no_value, {option});
    case misuse::needs_value:
        return filled(text::needs_value, {option});
    case misuse::not_a_tile_number:
        return filled(text::not_a_tile_number, {option});
    case misuse::not_a_sprite_size:
        return filled(text::not_a_sprite_size, {option});
    case misuse::first_tile_without_map:
        return text::first_tile_without_map;
    case misuse::map_with_tall_sprites:
        return text::map_with_tall_sprites;
    case misuse::no_image:
        return text::no_image;
    case misuse::none:
        break;
    }
    return "";
}

// Every refusal of the decoding front is a file that cannot be opened as an image, but one:
// a system that will not let the decoder be boxed.
std::string message_for(const conversion& result, const std::string& path) {
    switch (result.what) {
    case conversion::outcome::converted:
        break;
    case conversion::outcome::refused:
        return result.reason == refusal::no_sandbox ? text::no_sandbox : unable_to_open(path);
    case conversion::outcome::width_not_multiple:
        return text::width_not_multiple;
    case conversion::outcome::height_not_multiple:
        return text::height_not_multiple;
    case conversion::outcome::height_not_multiple_of_16:
        return text::height_not_multiple_of_16;
    case conversion::outcome::too_many_colors:
        return text::too_many_colors;
    case conversion::outcome::more_than_two_colors:
        return text::more_than_two_colors;
    case conversion::outcome::too_many_tiles:
        return filled(text::too_many_tiles,
                      {std::to_string(result.distinct_tiles),
                       std::to_string(256 - result.tile_limit), std::to_string(result.tile_limit)});
    }
    return "";
}

void print_info(std::FILE* out) {
    std::fputs(text::help, out);
    std::fputc('\n', out);
}

// Told on `err`, as misuse; nothing on `out`.
int misused(const command& cmd, std::FILE* err) {
    std::fputs(message_for(cmd.problem, cmd.option).c_str(), err);
    return exit_usage;
}

} // namespace

conversion convert_command(const command& cmd, std::optional<std::span<const std::uint8_t>> bytes,
                           bool avoid_known_faults) {
    if (!bytes) {
        conversion unread;
        unread.reason = refusal::cannot_read;
        return unread;
    }
    // A run the box ends, by a fault or out of processor time, ends as a file the decoder
    // could not read.
    const std::string cannot_open = unable_to_open(cmd.image_path);
    const platform::box box({cannot_open, exit_failure}, {cannot_open, exit_failure});
    return convert_image(*bytes, cmd.options, {&box, avoid_known_faults});
}

int report(const command& cmd, const conversion& result, std::FILE* out, std::FILE* err) {
    if (result.what != conversion::outcome::converted) {
        std::fputs(message_for(result, cmd.image_path).c_str(), err);
        return exit_failure;
    }
    write_c_array(out, cmd.array_name, result.tiles);
    if (cmd.options.map) {
        write_c_array(out, cmd.map_name, result.map);
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        // Every write after the first failure fails too, and the last says why.
        if (platform::broken_pipe(errno)) {
            return exit_reader_gone;
        }
        std::fputs(text::unable_to_write, err);
        return exit_failure;
    }
    return exit_ok;
}

int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
        bool avoid_known_faults) {
    return run(parse_arguments(args), out, err, avoid_known_faults);
}

int run(const command& cmd, std::FILE* out, std::FILE* err, bool avoid_known_faults) {
    switch (cmd.what) {
    case action::help:
        print_info(out);
        return exit_ok;
    case action::options_help:
        print_info(out);
        std::fputs(text::options, out);
        return exit_ok;
    case action::usage_error:
        print_info(out);
        return exit_usage;
    case action::misuse:
        return misused(cmd, err);
    case action::convert:
        break;
    }
    const auto input = read_input(cmd.image_path);
    const auto bytes = input ? std::optional(input->bytes()) : std::nullopt;
    return report(cmd, convert_command(cmd, bytes, avoid_known_faults), out, err);
}

} // namespace pindrel
