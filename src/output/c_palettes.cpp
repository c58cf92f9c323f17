/*
 * Turns 15-bit colours into C source text or into raw bytes. The text takes a colour's 8-bit
 * channels from the art where it has them, else widens the 5-bit ones.
 */
#include "output/c_palettes.h"

namespace pindrel {

namespace {

// A colour's 8-bit channels (0xRRGGBB), of its 5 bits each (the top bits repeated below them:
// 31 is 255).
std::uint32_t widened(unsigned colour) {
    // 16 becomes 128 | 4 = 132, and 0 stays 0.
    const auto channel = [colour](unsigned shift) {
        const unsigned five_bits = colour >> shift & 31;
        return five_bits << 3 | five_bits >> 2;
    };
    // Red moves from the lowest bits to the highest byte.
    return channel(0) << 16 | channel(5) << 8 | channel(10);
}

} // namespace

std::string c_palettes(std::string_view name, std::span<const std::uint16_t> colours,
                       std::span<const std::uint32_t> art) {
    std::string text = "const palette_color_t " + std::string(name) + "[" +
                       std::to_string(colours.size()) + "] = {\n";
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Decided colour by colour, so a shorter `art` covers just the first ones.
        const std::uint32_t rgb = i < art.size() ? art[i] : widened(colours[i]);
        text += i % 4 == 0 ? "\t" : " ";
        text += "RGB8(" + std::to_string(rgb >> 16) + ", " + std::to_string(rgb >> 8 & 255) + ", " +
                std::to_string(rgb & 255) + ")";
        text += i + 1 == colours.size() ? "\n" : i % 4 == 3 ? ",\n" : ",";
    }
    return text + "};\n";
}

std::string raw_palettes(std::span<const std::uint16_t> colours) {
    std::string bytes;
    for (const std::uint16_t c : colours) {
        bytes += static_cast<char>(c & 0xFF);
        // Low byte first: 0x7FFF gives FF 7F.
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

} // namespace pindrel
