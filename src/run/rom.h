// The ROM that shows a conversion (--rom=FILE): the viewer (src/rom/viewer/) and the run's data
// as it reads them: a scene's map, or the tiles in a grid, on the background; a sprite sheet's
// frames as sprites; with --cgb, the palettes and attributes.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/convert.h"
#include "run/arguments.h"

namespace pindrel {

std::vector<std::uint8_t> rom_of(const request& asked, const conversion& result);

} // namespace pindrel
