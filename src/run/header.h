// The header that --header=FILE asks for: an include guard made from FILE's name, #defines of
// the count of 8x8 tiles in the tiles array (NAME_COUNT, NAME in capitals), and with a map the
// tile number of the array's first tile (NAME_START), the map's width, height and first tile
// number (MAPNAME_WIDTH, MAPNAME_HEIGHT, MAPNAME_FIRST_TILE), and with a sprite sheet its
// frames' count, size and pivot and the sprites' height; with a bank, the bank's reference;
// then each array's extern declaration with its size. The names are names_of's (names.h).
#pragma once

#include <string>

#include "convert/convert.h"
#include "run/arguments.h"

namespace pindrel {

std::string header_text(const request& asked, const conversion& result);

} // namespace pindrel
