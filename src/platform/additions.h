// What one POSIX system adds to the box: linux.cpp, or no_additions.cpp where the system has
// nothing to add (macOS, the BSDs).
#pragma once

namespace pindrel::platform {

// Allows from here on only what reading `input_descriptor`, decoding and writing the
// standard streams need. False when the sandbox cannot be entered.
bool enter_sandbox(int input_descriptor);

} // namespace pindrel::platform
