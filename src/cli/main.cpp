// pindrel: converts an image of up to four grey levels into Game Boy tile data, printed as a
// C array declaration.
#include <cstdio>

#include "cli/arguments.h"
#include "cli/convert.h"
#include "cli/text.h"
#include "platform/platform.h"

namespace {

void print_info() {
    std::puts(pindrel::text::help);
}

} // namespace

int main(int argc, char** argv) {
    using namespace pindrel;
    platform::prepare_process();
    const auto cmd = parse_arguments(platform::arguments(argc, argv));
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
    return convert(cmd, stdout, stderr);
}
