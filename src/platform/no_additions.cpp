// POSIX systems other than Linux: no sandbox of their own here.
#include "platform/additions.h"

namespace pindrel::platform {

bool enter_sandbox() {
    return true;
}

} // namespace pindrel::platform
