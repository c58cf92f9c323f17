#include "cli/run.h"

#include <cerrno>
#include <string>

#include "cli/text.h"
#include "input/input.h"
#include "output/c_array.h"
#include "platform/platform.h"

namespace pindrel {

namespace {

// The message's "%s" is the path as typed: put there as printf would, with no printf to pull
// into the WebAssembly module, which compiles what it calls as it first calls it.
std::string unable_to_open(const std::string& path) {
    const std::string_view format = text::unable_to_open;
    const auto at = format.find("%s");
    std::string message;
    message.reserve(format.size() + path.size());
    message.append(format.substr(0, at)).append(path).append(format.substr(at + 2));
    return message;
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
    case conversion::outcome::too_many_colors:
        return text::too_many_colors;
    }
    return "";
}

void print_info(std::FILE* out) {
    std::fputs(text::help, out);
    std::fputc('\n', out);
}

} // namespace

conversion convert_command(const command& cmd,
                           std::optional<std::span<const std::uint8_t>> bytes,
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
    return convert_image(*bytes, {}, {&box, avoid_known_faults});
}

int report(const command& cmd, const conversion& result, std::FILE* out, std::FILE* err) {
    if (result.what != conversion::outcome::converted) {
        std::fputs(message_for(result, cmd.image_path).c_str(), err);
        return exit_failure;
    }
    write_c_array(out, cmd.array_name, result.tiles);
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
    const command cmd = parse_arguments(args);
    switch (cmd.what) {
    case action::help:
        print_info(out);
        return exit_ok;
    case action::usage_error:
        print_info(out);
        return exit_usage;
    case action::convert:
        break;
    }
    const auto input = read_input(cmd.image_path);
    const auto bytes = input ? std::optional(input->bytes()) : std::nullopt;
    return report(cmd, convert_command(cmd, bytes, avoid_known_faults), out, err);
}

} // namespace pindrel
