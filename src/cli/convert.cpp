#include "cli/convert.h"

#include "cli/decode.h"
#include "cli/decoder_faults.h"
#include "cli/text.h"
#include "encode/encode.h"
#include "output/c_array.h"

namespace pindrel {

int report_unable_to_open(std::FILE* err, const std::string& path) {
    std::fprintf(err, text::unable_to_open, path.c_str());
    return exit_failure;
}

int convert(std::FILE* file, const command& cmd, std::ostream& out, std::FILE* err,
            const decode_progress& progress) {
    if (known_decoder_fault(file)) {
        return report_unable_to_open(err, cmd.image_path);
    }
    progress.claimed(claimed_pixels(file));
    auto image = decode_grey(file);
    progress.decoded();
    if (!image) {
        return report_unable_to_open(err, cmd.image_path);
    }
    if ((image->width & 7) != 0) {
        std::fputs(text::width_not_multiple, err);
        return exit_failure;
    }
    if ((image->height & 7) != 0) {
        std::fputs(text::height_not_multiple, err);
        return exit_failure;
    }
    const auto indices = build_color_indices(image->view());
    if (!indices) {
        std::fputs(text::too_many_colors, err);
        return exit_failure;
    }
    const auto [width, height] = std::pair(image->width, image->height);
    image.reset(); // its memory is reused for the tiles
    write_c_array(out, cmd.array_name, pack_tiles(*indices, width, height));

    out.flush();
    if (!out) {
        std::fputs(text::unable_to_write, err);
        return exit_failure;
    }
    return exit_ok;
}

} // namespace pindrel
