// The header that --header=FILE asks for: an include guard made from FILE's name, a #define of
// the count of 8x8 tiles in the tiles array (NAME_COUNT, NAME in capitals), and with a map the
// tile number of the array's first tile (NAME_START), the map's width, height and first tile
// number (MAPNAME_WIDTH, MAPNAME_HEIGHT, MAPNAME_FIRST_TILE), then each array's extern
// declaration with its size.
#pragma once

#include <string>
#include <vector>

#include "convert/convert.h"
#include "run/arguments.h"

namespace pindrel {

// The guard: FILE's name, without its folder, in capitals, every character but letters and
// digits made "_", "_H" added where it does not end so ("title.h" gives TITLE_H).
std::string include_guard(const std::string& header_path);

// Every macro the header defines, its guard first.
std::vector<std::string> header_macros(const request& asked);

// The header of a conversion.
std::string header_text(const request& asked, const conversion& result);

} // namespace pindrel
