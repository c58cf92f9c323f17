// pindrel: converts an image of up to four grey levels into Game Boy tile data, printed as a
// C array declaration.
#include <cstdio>
#include <iostream>

#include "cli/arguments.h"
#include "cli/decode.h"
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

int convert(const pindrel::command& cmd) {
    const auto image = pindrel::decode_grey(cmd.image_path);
    if (!image) {
        std::fprintf(stderr, pindrel::text::unable_to_open, cmd.image_path.c_str());
        return exit_failure;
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
    const auto tiles = pindrel::pack_tiles(*indices, image->width, image->height);
    pindrel::write_c_array(std::cout, cmd.array_name, tiles);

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
    return convert(cmd);
}
