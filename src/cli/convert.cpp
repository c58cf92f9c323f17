#include "cli/convert.h"

#include <cerrno>
#include <string>

#include "cli/text.h"
#include "decode/input.h"
#include "encode/encode.h"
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
std::string message_for(const outcome& result, const std::string& path) {
    switch (result.what) {
    case outcome::converted:
        return "";
    case outcome::refused:
        return result.reason == refusal::no_sandbox ? text::no_sandbox : unable_to_open(path);
    case outcome::width_not_multiple:
        return text::width_not_multiple;
    case outcome::height_not_multiple:
        return text::height_not_multiple;
    case outcome::too_many_colors:
        return text::too_many_colors;
    case outcome::unable_to_write:
        return text::unable_to_write;
    case outcome::reader_gone:
        return "";
    }
    return "";
}

} // namespace

outcome convert_bytes(std::span<const std::uint8_t> bytes, std::string_view name, std::FILE* out,
                      const load_options& options) {
    const auto loaded = load_image(bytes, options);
    if (!loaded.image) {
        return {outcome::refused, loaded.reason};
    }
    const grey_image image{loaded.image->width, loaded.image->height, loaded.image->grey()};
    if ((image.width & 7) != 0) {
        return {outcome::width_not_multiple};
    }
    if ((image.height & 7) != 0) {
        return {outcome::height_not_multiple};
    }
    const auto levels = find_grey_levels(image.pixels);
    if (!levels) {
        return {outcome::too_many_colors};
    }
    c_array_writer writer(out, name);
    pack_in_bands(image, *levels,
                  [&writer](std::span<const std::uint8_t> tiles) { writer.add(tiles); });
    writer.finish();
    if (std::fflush(out) != 0 || std::ferror(out)) {
        // Every write after the first failure fails too, and the last says why.
        return {platform::broken_pipe(errno) ? outcome::reader_gone : outcome::unable_to_write};
    }
    return {outcome::converted};
}

int convert(const command& cmd, std::FILE* out, std::FILE* err, bool avoid_known_faults) {
    // A run the box ends, by a fault or out of processor time, ends as a file the decoder
    // could not read.
    const std::string cannot_open = unable_to_open(cmd.image_path);
    const load_options options{
        true, {cannot_open, exit_failure}, {cannot_open, exit_failure}, avoid_known_faults};
    const auto bytes = read_input(cmd.image_path, max_input_size, options.on_fault);
    const outcome result = bytes ? convert_bytes(*bytes, cmd.array_name, out, options)
                                 : outcome{outcome::refused, refusal::cannot_read};
    if (result.what == outcome::converted) {
        return exit_ok;
    }
    if (result.what == outcome::reader_gone) {
        return exit_reader_gone;
    }
    std::fputs(message_for(result, cmd.image_path).c_str(), err);
    return exit_failure;
}

} // namespace pindrel
