#include "cli/run.h"

#include <cerrno>
#include <string>

#include "cli/text.h"
#include "input/input.h"
#include "output/c_array.h"
#include "platform/platform.h"

namespace pindrel {

namespace {

std::string unable_to_open(const std::string& path) {
    const int size = std::snprintf(nullptr, 0, text::unable_to_open, path.c_str());
    std::string message(static_cast<std::size_t>(size), '\0');
    std::snprintf(message.data(), message.size() + 1, text::unable_to_open, path.c_str());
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
    // A run the box ends, by a fault or out of processor time, ends as a file the decoder
    // could not read.
    const std::string cannot_open = unable_to_open(cmd.image_path);
    const platform::box box({cannot_open, exit_failure}, {cannot_open, exit_failure});
    const auto input = read_input(cmd.image_path);
    if (!input) {
        conversion unread;
        unread.reason = refusal::cannot_read;
        return report(cmd, unread, out, err);
    }
    return report(cmd, convert_image(*input, {}, {&box, avoid_known_faults}), out, err);
}

} // namespace pindrel
