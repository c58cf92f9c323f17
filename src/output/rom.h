// A Game Boy ROM: a program's first bank, its cartridge header filled in, then data from 0x4000
// on (bank 1 and after), padded to a size the hardware takes (32 KB, doubled as needed). Where
// the data pass the first 32 KB, the cartridge is an MBC5's, whose banks the program switches.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pindrel {

inline constexpr std::size_t rom_bank_size = 0x4000;

// `program`: at least the first bank's bytes, the header's place in them left for this to fill;
// `title`: up to 11 characters of it (ASCII capitals, digits and "_"; others made "_");
// `colour`: flagged as a game the Game Boy Color runs in colour, which runs on a Game Boy too.
std::vector<std::uint8_t> game_boy_rom(std::span<const std::uint8_t> program,
                                       std::span<const std::uint8_t> data, std::string_view title,
                                       bool colour);

} // namespace pindrel
