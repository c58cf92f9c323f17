#include "cli/convert.h"

#include <string>

#include "cli/text.h"
#include "cli/write_tiles.h"
#include "encode/encode.h"

namespace pindrel {

namespace {

std::string unable_to_open(const std::string& path) {
    const int size = std::snprintf(nullptr, 0, text::unable_to_open, path.c_str());
    std::string message(static_cast<std::size_t>(size), '\0');
    std::snprintf(message.data(), message.size() + 1, text::unable_to_open, path.c_str());
    return message;
}

} // namespace

int convert(const command& cmd, std::FILE* out, std::FILE* err, decode_options options) {
    const std::string cannot_open = unable_to_open(cmd.image_path);
    auto [image, box_failed] = load_image(cmd.image_path, cannot_open, exit_failure, options);
    if (box_failed) {
        std::fputs(text::no_sandbox, err);
        return exit_failure;
    }
    if (!image) {
        std::fputs(cannot_open.c_str(), err);
        return exit_failure;
    }
    if ((image->width & 7) != 0) {
        std::fputs(text::width_not_multiple, err);
        return exit_failure;
    }
    if ((image->height & 7) != 0) {
        std::fputs(text::height_not_multiple, err);
        return exit_failure;
    }
    const auto levels = find_grey_levels(image->view().pixels);
    if (!levels) {
        std::fputs(text::too_many_colors, err);
        return exit_failure;
    }
    write_tiles_in_bands(out, cmd.array_name, image->view(), *levels);
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fputs(text::unable_to_write, err);
        return exit_failure;
    }
    return exit_ok;
}

} // namespace pindrel
