// POSIX systems other than Linux: no sandbox of their own here, the allocator as it is.
#include "platform/additions.h"

namespace pindrel::platform {

void tune_memory() {}

bool enter_sandbox(int) {
    return true;
}

} // namespace pindrel::platform
