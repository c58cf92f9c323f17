// The C source of a conversion, as the command line writes it: with a bank, its pragma, the
// header its macros come from and its reference; for the Game Boy Color, <gb/cgb.h>; with a
// sprite sheet, <gb/metasprites.h>; the tiles array; a sheet's tables; the map; for the Game
// Boy Color, the attributes and the palettes. The names are names_of's (names.h).
#pragma once

#include <cstdio>

#include "convert/convert.h"
#include "run/arguments.h"
#include "run/names.h"

namespace pindrel {

void write_source(std::FILE* out, const request& asked, const output_names& names,
                  const conversion& result);

} // namespace pindrel
