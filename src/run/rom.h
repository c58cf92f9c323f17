// The ROM that shows a conversion (--rom=FILE): the viewer (src/rom/viewer/) and the run's data
// as it reads them: a scene's map, or the tiles in a grid, on the background; a sprite sheet's
// frames as sprites; with --cgb, the palettes and attributes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "convert/convert.h"
#include "run/arguments.h"

namespace pindrel {

std::vector<std::uint8_t> rom_of(const request& asked, const conversion& result);

// A run's screen: the data its ROM holds after the viewer, which a game's ROM gathers; and
// the run's ROM of it.
std::vector<std::uint8_t> screen_of(const request& asked, const conversion& result);
std::vector<std::uint8_t> rom_of(const request& asked, std::span<const std::uint8_t> screen);

// A game's ROM: its screens (1 to 255, each a run's screen) in order, Select showing the next;
// flagged for colour where any screen is in colour.
std::vector<std::uint8_t> game_rom_of(std::span<const std::vector<std::uint8_t>> screens,
                                      std::string_view title);

} // namespace pindrel
