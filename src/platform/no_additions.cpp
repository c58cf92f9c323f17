// POSIX systems other than Linux: no sandbox of their own here, and the input read.
#include "platform/additions.h"

namespace pindrel::platform {

std::optional<system_bytes> copy_in_kernel(int, std::size_t) {
    return std::nullopt;
}

bool enter_sandbox(const writing_rights&) {
    return true;
}

} // namespace pindrel::platform
