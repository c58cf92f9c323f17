// The header that --header=FILE asks for: an include guard made from NAME, #defines of
// the count of 8x8 tiles in the tiles array (NAME_COUNT, NAME in capitals), and with a map the
// tile number of the array's first tile (NAME_START), the map's width, height and first tile
// number (MAPNAME_WIDTH, MAPNAME_HEIGHT, MAPNAME_FIRST_TILE), and with a sprite sheet its
// frames' count, size and pivot and the sprites' height; with a bank, the bank's reference;
// then each array's extern declaration with its size. The names are names_of's (names.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "output/c_header.h"
#include "run/arguments.h"

namespace pindrel {

// The arrays of the source, as the header declares them, in the source's order.
std::vector<c_declaration> arrays_of(const request& asked, const conversion& result);

// A switchable bank of a cartridge holds 16 KB.
inline constexpr std::uint64_t bank_bytes = 16384;
// With a bank: the bytes the source's arrays take together, where they are more than a bank
// holds; none otherwise.
std::optional<std::uint64_t> beyond_bank(const request& asked, const conversion& result);

std::string header_text(const request& asked, const conversion& result);

} // namespace pindrel
