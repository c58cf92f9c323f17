// What one POSIX system adds: linux.cpp, or no_additions.cpp where the system has nothing to
// add (macOS, the BSDs).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"
#include "platform/posix_files.h"

namespace pindrel::platform {

// copy_file (platform.h) for the open file `fd`.
std::optional<system_bytes> copy_in_kernel(int fd, std::size_t limit);

// Allows from here on only what decoding, writing the standard streams and the run's own files
// (`rights`) need: the input has been read whole before. False when the sandbox cannot be
// entered.
bool enter_sandbox(const writing_rights& rights);

} // namespace pindrel::platform
