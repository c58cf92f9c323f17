// What one POSIX system adds to the box: linux.cpp, or no_additions.cpp where the system has
// nothing to add (macOS, the BSDs).
#pragma once

namespace pindrel::platform {

// Allows from here on only what decoding and writing the standard streams need: the input
// has been read whole before. False when the sandbox cannot be entered.
bool enter_sandbox();

} // namespace pindrel::platform
