// Game Boy Color palettes as a GBDK declaration, a palette a line, each colour by GBDK's RGB8
// macro of its 8-bit channels, as the art has them (RGB8 keeps their top 5 bits):
//     const palette_color_t title_palettes[8] = {
//     	RGB8(255, 255, 255), RGB8(165, 165, 165), RGB8(82, 82, 82), RGB8(0, 0, 0),
//     	RGB8(255, 0, 0), RGB8(132, 0, 0), RGB8(0, 0, 0), RGB8(0, 0, 0)
//     };
// The source includes <gb/cgb.h>, which declares palette_color_t and RGB8.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace pindrel {

inline constexpr std::string_view colour_include = "#include <gb/cgb.h>\n";

// `colours`: 15-bit colours (red in bits 0-4, green 5-9, blue 10-14), four a palette; `art`,
// each one's 8-bit channels (0xRRGGBB), or none: the 5 bits widened.
std::string c_palettes(std::string_view name, std::span<const std::uint16_t> colours,
                       std::span<const std::uint32_t> art = {});

// The same colours as the hardware reads them: two bytes each, little-endian.
std::string raw_palettes(std::span<const std::uint16_t> colours);

} // namespace pindrel
