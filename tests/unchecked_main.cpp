// The tool with its checks for the decoder's known faults turned off: the box alone must end
// a run on such inputs cleanly. Built for the tests only.
#include <cstdio>

#include "cli/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    pindrel::platform::prepare_process();
    return pindrel::run(pindrel::platform::arguments(argc, argv), stdout, stderr, false);
}
