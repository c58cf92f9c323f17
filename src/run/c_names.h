// What makes a name C: the arrays' names go into C declarations as they are.
#pragma once

#include <string_view>

namespace pindrel {

// An ASCII letter or "_", then letters, digits and "_".
bool is_c_identifier(std::string_view name);

// A word C reserves (a keyword of any of its standards), one SDCC reserves for its own use
// (the compiler under GBDK: `__at`, `__banked`, ...), or a name the compiler or the standard
// headers define as a macro (`__FILE__`, `__SDCC_sm83`, `NULL`): an array of that name does not
// compile.
bool reserved_in_c(std::string_view name);

// A name that the header a sprite sheet's C includes, <gb/metasprites.h>, declares: the
// metasprite type, its functions and macros, and <stdint.h>'s types and limits.
bool declared_for_metasprites(std::string_view name);

// A name that the header a banked source includes for its bank's macros, <gb/gb.h>, declares:
// GBDK's functions, macros, variables and types for the Game Boy, the hardware's registers
// (<gb/hardware.h>), and <stdint.h>'s and <types.h>'s names.
bool declared_for_banks(std::string_view name);

// A name that the header a Game Boy Color source includes for its palettes, <gb/cgb.h>, declares:
// its colour macros and functions, and those of what it includes (as declared_for_banks).
bool declared_for_colour(std::string_view name);

} // namespace pindrel
