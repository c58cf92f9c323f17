// Test-only helpers: a literal, slow model of the conversion to compare the real code with,
// and an unpacker that turns tile bytes back into color indices.
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace reference {

// Index of a pixel = how many distinct levels of the whole image are brighter than it.
inline std::vector<std::uint8_t> ranks(const std::vector<std::uint8_t>& grey) {
    const std::set<int> levels(grey.begin(), grey.end());
    std::vector<std::uint8_t> out;
    for (int g : grey) {
        int brighter = 0;
        for (int level : levels) {
            brighter += level > g;
        }
        out.push_back(static_cast<std::uint8_t>(brighter));
    }
    return out;
}

// Color indices in raster order from tile bytes (16 per tile, tiles in reading order).
inline std::vector<std::uint8_t> unpack_tiles(const std::vector<std::uint8_t>& bytes, int width,
                                              int height) {
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height, 0xFF);
    const int across = width / 8;
    for (std::size_t t = 0; t < bytes.size() / 16; ++t) {
        const int tx = static_cast<int>(t) % across;
        const int ty = static_cast<int>(t) / across;
        for (int r = 0; r < 8; ++r) {
            const std::uint8_t low = bytes[t * 16 + 2 * r];
            const std::uint8_t high = bytes[t * 16 + 2 * r + 1];
            for (int k = 0; k < 8; ++k) {
                const int bit = 7 - k;
                indices[static_cast<std::size_t>(ty * 8 + r) * width + tx * 8 + k] =
                    static_cast<std::uint8_t>(((low >> bit) & 1) | (((high >> bit) & 1) << 1));
            }
        }
    }
    return indices;
}

// The declaration text, one formatted print per value.
inline std::string c_array(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string text = "const unsigned char " + name + "[] = {\n";
    char value[16];
    for (std::size_t j = 0; j < bytes.size(); ++j) {
        std::snprintf(value, sizeof value,
                      j == 0  ? "\t0x%02X"
                      : j % 8 ? ",0x%02X"
                              : ",\n\t0x%02X",
                      bytes[j]);
        text += value;
    }
    return text + "\n};\n";
}

} // namespace reference
