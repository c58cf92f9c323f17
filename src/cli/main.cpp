// pindrel: converts an image of up to four grey levels into Game Boy tile data, printed as a
// C array declaration.
#include <malloc.h>

#include <climits>
#include <cstdio>
#include <iostream>

#include "cli/arguments.h"
#include "cli/convert.h"
#include "cli/guard.h"
#include "cli/input.h"
#include "cli/text.h"

namespace {

void print_info() {
    std::puts(pindrel::text::help);
}

} // namespace

int main(int argc, char** argv) {
    using namespace pindrel;
    const auto cmd = parse_arguments(argc, argv);
    switch (cmd.what) {
    case action::help:
        print_info();
        return exit_ok;
    case action::usage_error:
        print_info();
        return exit_usage;
    case action::convert:
        break;
    }

    // Page faults on fresh memory cost more than all the encoding: keep large blocks in the
    // heap, so what the decoder frees is reused for the indices and tiles.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);

    const auto source = open_image(cmd.image_path);
    if (!source) {
        return report_unable_to_open(stderr, cmd.image_path);
    }
    const auto status = run_guarded([&](const decode_progress& progress) {
        return convert(source->file.get(), cmd, std::cout, stderr, progress);
    });
    return status ? *status : report_unable_to_open(stderr, cmd.image_path);
}
