// The ROM viewer's program (viewer/viewer.c and viewer/crt0.s), built by SDCC for the Game Boy
// when pindrel is built: its first bank, whose header pindrel fills in.
#pragma once

#include <cstdint>

namespace pindrel {

extern const std::uint8_t viewer_program[16384];

} // namespace pindrel
