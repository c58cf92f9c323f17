// The tool with its checks for the decoder's known faults turned off: the box alone must end
// a run on such inputs cleanly. Built for the tests only.
#include <cstdio>

#include "cli/arguments.h"
#include "cli/convert.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    pindrel::platform::prepare_process();
    const auto cmd = pindrel::parse_arguments(pindrel::platform::arguments(argc, argv));
    if (cmd.what != pindrel::action::convert) {
        return 2;
    }
    return pindrel::convert(cmd, stdout, stderr, false);
}
