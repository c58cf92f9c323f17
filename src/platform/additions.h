// What one POSIX system adds: linux.cpp, or no_additions.cpp where the system has nothing to
// add (macOS, the BSDs).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace pindrel::platform {

// copy_file (platform.h) for the open file `fd`.
std::optional<system_bytes> copy_in_kernel(int fd, std::size_t limit);

// Allows from here on only what decoding and writing the standard streams need: the input
// has been read whole before. False when the sandbox cannot be entered.
bool enter_sandbox();

} // namespace pindrel::platform
