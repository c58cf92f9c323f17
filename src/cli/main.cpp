// pindrel: converts an image of up to four grey levels into Game Boy tile data, printed as a
// C array declaration.
#include <cstdio>

#include "platform/platform.h"
#include "run/run.h"

int main(int argc, char** argv) {
    pindrel::platform::prepare_process();
    return pindrel::run(pindrel::platform::arguments(argc, argv), stdout, stderr);
}
