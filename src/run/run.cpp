#include "run/run.h"

#include <cerrno>

#include "input/input.h"
#include "output/c_array.h"
#include "platform/platform.h"
#include "run/messages.h"

namespace pindrel {

namespace {

void print_info(std::FILE* out) {
    std::fputs(text::help, out);
    std::fputc('\n', out);
}

} // namespace

conversion convert_request(const request& asked,
                           std::optional<std::span<const std::uint8_t>> bytes) {
    if (!bytes) {
        conversion unread;
        unread.reason = refusal::cannot_read;
        return unread;
    }
    // A run the box ends, by a fault or out of processor time, ends as a file the decoder
    // could not read.
    const std::string cannot_open = unable_to_open(asked.image_path);
    platform::box box({cannot_open, exit_failure}, {cannot_open, exit_failure});
    return convert_image(*bytes, asked.options, {&box});
}

int tell_misuse(const problem& wrong, std::FILE* err) {
    std::fputs(message_for(wrong).c_str(), err);
    return exit_usage;
}

int report(const request& asked, const conversion& result, std::FILE* out, std::FILE* err) {
    if (result.what != conversion::outcome::converted) {
        std::fputs(message_for(result, asked.image_path).c_str(), err);
        return exit_failure;
    }
    write_c_array(out, asked.array_name, result.tiles);
    if (asked.options.map) {
        write_c_array(out, asked.map_name, result.map);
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

int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    const command cmd = parse_arguments(args);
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
        return tell_misuse(cmd.wrong, err);
    case action::convert:
        break;
    }
    const auto input = read_input(cmd.asked.image_path);
    const auto bytes = input ? std::optional(input->bytes()) : std::nullopt;
    return report(cmd.asked, convert_request(cmd.asked, bytes), out, err);
}

} // namespace pindrel
