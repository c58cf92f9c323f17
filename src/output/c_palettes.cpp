#include "output/c_palettes.h"

namespace pindrel {

namespace {

// A channel's 8 bits, of its 5 (the top bits repeated below them: 31 is 255).
std::string widened(unsigned five_bits) {
    return std::to_string(five_bits << 3 | five_bits >> 2);
}

} // namespace

std::string c_palettes(std::string_view name, std::span<const std::uint16_t> colours,
                       std::span<const std::uint32_t> art) {
    std::string text = "const palette_color_t " + std::string(name) + "[" +
                       std::to_string(colours.size()) + "] = {\n";
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const unsigned c = colours[i];
        text += i % 4 == 0 ? "\t" : " ";
        if (i < art.size()) {
            const std::uint32_t rgb = art[i];
            text += "RGB8(" + std::to_string(rgb >> 16) + ", " + std::to_string(rgb >> 8 & 255) +
                    ", " + std::to_string(rgb & 255) + ")";
        } else {
            text += "RGB8(" + widened(c & 31) + ", " + widened(c >> 5 & 31) + ", " +
                    widened(c >> 10 & 31) + ")";
        }
        text += i + 1 == colours.size() ? "\n" : i % 4 == 3 ? ",\n" : ",";
    }
    return text + "};\n";
}

std::string raw_palettes(std::span<const std::uint16_t> colours) {
    std::string bytes;
    for (const std::uint16_t c : colours) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

} // namespace pindrel
