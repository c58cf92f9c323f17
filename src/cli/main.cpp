// pindrel: converts an image of up to four grey levels into Game Boy tile data, printed as a
// C array declaration.
#include <cstdio>

#include "cli/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    pindrel::platform::prepare_process();
    return pindrel::run(pindrel::platform::arguments(argc, argv), stdout, stderr);
}
