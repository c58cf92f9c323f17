// A literal, slow model of the conversion, written from what the tool promises and not from its
// code: the brightness ranks, the tiles in each form, the map, the array text; and the tiles
// read back to colour numbers. The tests hold the real code to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace model {

using bytes = std::vector<std::uint8_t>;
using tile = std::vector<std::uint8_t>;

// Index of a pixel = how many distinct levels of the whole image are brighter than it.
inline bytes ranks(const bytes& grey) {
    const std::set<int> levels(grey.begin(), grey.end());
    bytes out;
    for (int g : grey) {
        int brighter = 0;
        for (int level : levels) {
            brighter += level > g;
        }
        out.push_back(static_cast<std::uint8_t>(brighter));
    }
    return out;
}

// The 2-bit tiles of a picture of colour numbers in reading order: for each pixel row of a
// tile, the low bits of its pixels' colour numbers, then the high bits, the leftmost pixel in
// bit 7.
inline std::vector<tile> tiles_of_colours(const bytes& indices, int width, int height) {
    std::vector<tile> tiles;
    for (int ty = 0; ty < height / 8; ++ty) {
        for (int tx = 0; tx < width / 8; ++tx) {
            tile t;
            for (int r = 0; r < 8; ++r) {
                int low = 0;
                int high = 0;
                for (int k = 0; k < 8; ++k) {
                    const int index =
                        indices[static_cast<std::size_t>((ty * 8 + r) * width + tx * 8 + k)];
                    low = low << 1 | (index & 1);
                    high = high << 1 | (index >> 1);
                }
                t.push_back(static_cast<std::uint8_t>(low));
                t.push_back(static_cast<std::uint8_t>(high));
            }
            tiles.push_back(t);
        }
    }
    return tiles;
}

// The 2-bit tiles of a grey picture, its greys ranked by brightness.
inline std::vector<tile> tiles_of(const bytes& grey, int width, int height) {
    return tiles_of_colours(ranks(grey), width, height);
}

// 1 bit a pixel: each row's low bits alone.
inline std::vector<tile> one_bit(const std::vector<tile>& tiles) {
    std::vector<tile> out;
    for (const auto& t : tiles) {
        tile low;
        for (std::size_t r = 0; r < t.size(); r += 2) {
            low.push_back(t[r]);
        }
        out.push_back(low);
    }
    return out;
}

// 8x16 sprites' order: for each band of two tile rows, each column's upper tile, then its lower.
inline std::vector<tile> tall_sprites(const std::vector<tile>& tiles, int width) {
    const auto across = static_cast<std::size_t>(width / 8);
    std::vector<tile> out;
    for (std::size_t band = 0; band < tiles.size(); band += 2 * across) {
        for (std::size_t tx = 0; tx < across; ++tx) {
            out.push_back(tiles[band + tx]);
            out.push_back(tiles[band + across + tx]);
        }
    }
    return out;
}

// Each distinct tile once, in order of first appearance, and each cell's number from `first`.
struct mapped {
    std::vector<tile> tiles;
    bytes map;
};
inline mapped mapped_from(const std::vector<tile>& tiles, int first) {
    mapped m;
    for (const auto& t : tiles) {
        auto found = std::find(m.tiles.begin(), m.tiles.end(), t);
        if (found == m.tiles.end()) {
            m.tiles.push_back(t);
            found = m.tiles.end() - 1;
        }
        m.map.push_back(static_cast<std::uint8_t>(first + (found - m.tiles.begin())));
    }
    return m;
}

inline bytes joined(const std::vector<tile>& tiles) {
    bytes all;
    for (const auto& t : tiles) {
        all.insert(all.end(), t.begin(), t.end());
    }
    return all;
}

// Colour numbers in raster order from 2-bit tile bytes (16 per tile, tiles in reading order).
inline bytes unpack_tiles(const bytes& tile_bytes, int width, int height) {
    bytes indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF);
    const int across = width / 8;
    for (std::size_t t = 0; t < tile_bytes.size() / 16; ++t) {
        const int tx = static_cast<int>(t) % across;
        const int ty = static_cast<int>(t) / across;
        for (int r = 0; r < 8; ++r) {
            const std::uint8_t low = tile_bytes[t * 16 + 2 * static_cast<std::size_t>(r)];
            const std::uint8_t high = tile_bytes[t * 16 + 2 * static_cast<std::size_t>(r) + 1];
            for (int k = 0; k < 8; ++k) {
                const int bit = 7 - k;
                indices[static_cast<std::size_t>(ty * 8 + r) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(tx * 8 + k)] =
                    static_cast<std::uint8_t>(((low >> bit) & 1) | (((high >> bit) & 1) << 1));
            }
        }
    }
    return indices;
}

// The declaration text, one formatted print per value, `per_line` values to a line.
inline std::string c_array(const std::string& name, const bytes& values, std::size_t per_line = 8) {
    std::string text = "const unsigned char " + name + "[] = {\n";
    char value[16];
    for (std::size_t j = 0; j < values.size(); ++j) {
        std::snprintf(value, sizeof value,
                      j == 0              ? "\t0x%02X"
                      : j % per_line != 0 ? ",0x%02X"
                                          : ",\n\t0x%02X",
                      values[j]);
        text += value;
    }
    return text + "\n};\n";
}

// A header: its guard, its #defines in order, and each array's declaration with its size.
struct define {
    std::string name;
    std::uint64_t value;
};
struct declaration {
    std::string name;
    std::size_t size;
};
inline std::string header(const std::string& guard, const std::vector<define>& defines,
                          const std::vector<declaration>& arrays) {
    std::string text = "#ifndef " + guard + "\n#define " + guard + "\n\n";
    for (const auto& d : defines) {
        text += "#define " + d.name + " " + std::to_string(d.value) + "\n";
    }
    text += "\n";
    for (const auto& a : arrays) {
        text += "extern const unsigned char " + a.name + "[" + std::to_string(a.size) + "];\n";
    }
    return text + "\n#endif\n";
}

} // namespace model
