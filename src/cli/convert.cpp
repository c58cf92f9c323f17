#include "cli/convert.h"

#include <string>
#include <vector>

#include "cli/text.h"
#include "encode/encode.h"
#include "output/c_array.h"

namespace pindrel {

namespace {

// Ranks, packs and writes one band of eight pixel rows at a time, through buffers sized for a
// band and used again for the next: nothing the size of the image is made after decoding.
void write_tiles_in_bands(std::FILE* out, const std::string& name, const grey_image& image,
                          const grey_levels& levels) {
    const auto band_pixels = static_cast<std::size_t>(image.width) * 8;
    std::vector<std::uint8_t> indices(band_pixels);
    std::vector<std::uint8_t> tiles(band_pixels / 4);
    std::string text = c_array_opening(name);
    constexpr std::size_t text_block = 1 << 16; // written out once it is this long
    std::uint64_t written = 0;
    for (std::size_t band = 0; band < image.pixels.size(); band += band_pixels) {
        rank_by_brightness(image.pixels.subspan(band, band_pixels), levels, indices);
        pack_tiles_into(indices, image.width, 8, tiles);
        append_c_array_values(text, tiles, written);
        written += tiles.size();
        if (text.size() >= text_block) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    }
    text += c_array_closing;
    std::fwrite(text.data(), 1, text.size(), out);
}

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
