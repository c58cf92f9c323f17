// pindrel: converts an image of up to four grey levels into Game Boy tile data, printed as a
// C array declaration.
#include <malloc.h>

#include <climits>
#include <cstdio>
#include <iostream>

#include "cli/arguments.h"
#include "cli/decode.h"
#include "cli/guard.h"
#include "cli/input.h"
#include "cli/text.h"
#include "encode/encode.h"
#include "output/c_array.h"

namespace {

// Exit statuses: a build that runs the tool must see a failed conversion.
constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

void print_info() {
    std::puts(pindrel::text::help);
}

int unable_to_open(const std::string& path) {
    std::fprintf(stderr, pindrel::text::unable_to_open, path.c_str());
    return exit_failure;
}

// Everything after reading the input; runs in the guarded child.
int convert(std::FILE* file, const pindrel::command& cmd,
            const pindrel::decode_progress& progress) {
    progress.claimed(pindrel::claimed_pixels(file));
    auto image = pindrel::decode_grey(file);
    progress.decoded();
    if (!image) {
        return unable_to_open(cmd.image_path);
    }
    if ((image->width & 7) != 0) {
        std::fputs(pindrel::text::width_not_multiple, stderr);
        return exit_failure;
    }
    if ((image->height & 7) != 0) {
        std::fputs(pindrel::text::height_not_multiple, stderr);
        return exit_failure;
    }
    const auto indices = pindrel::build_color_indices(image->view());
    if (!indices) {
        std::fputs(pindrel::text::too_many_colors, stderr);
        return exit_failure;
    }
    const auto [width, height] = std::pair(image->width, image->height);
    image.reset(); // its memory is reused for the tiles
    pindrel::write_c_array(std::cout, cmd.array_name, pindrel::pack_tiles(*indices, width, height));

    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs(pindrel::text::unable_to_write, stderr);
        return exit_failure;
    }
    return exit_ok;
}

} // namespace

int main(int argc, char** argv) {
    const auto cmd = pindrel::parse_arguments(argc, argv);
    switch (cmd.what) {
    case pindrel::action::help:
        print_info();
        return exit_ok;
    case pindrel::action::usage_error:
        print_info();
        return exit_usage;
    case pindrel::action::convert:
        break;
    }

    // Page faults on fresh memory cost more than all the encoding: keep large blocks in the
    // heap, so what the decoder frees is reused for the indices and tiles.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);

    const auto source = pindrel::open_image(cmd.image_path);
    if (!source) {
        return unable_to_open(cmd.image_path);
    }
    const auto status = pindrel::run_guarded([&](const pindrel::decode_progress& progress) {
        return convert(source->file.get(), cmd, progress);
    });
    if (!status) {
        return unable_to_open(cmd.image_path);
    }
    return *status;
}
