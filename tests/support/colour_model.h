// What the Game Boy Color draws of a C source, modelled here from what the hardware does, apart
// from the tool's writers: a tile's pixel is an entry of the palette its attribute names; a
// background cell's attribute also names its tile's bank and flips; and pictures in colour to
// convert, of designed palettes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace colour_model {

using support::bytes;

// A colour as the hardware holds it: the top 5 bits of each 8-bit channel.
using colour15 = unsigned;
inline colour15 colour_of(const std::uint8_t* rgb) {
    return (rgb[0] >> 3) | (rgb[1] >> 3) << 5 | (rgb[2] >> 3) << 10;
}

// A picture in colour: RGBA, 4 bytes a pixel.
struct picture {
    int width = 0;
    int height = 0;
    bytes rgba;
    colour15 colour(int x, int y) const { return colour_of(&rgba[static_cast<std::size_t>(4 * (y * width + x))]); }
    int alpha(int x, int y) const { return rgba[static_cast<std::size_t>(4 * (y * width + x) + 3)]; }
};

// The arrays of a C source, read apart from the tool's writers: each unsigned char array's
// values, and each palette array's colours, RGB8(r, g, b) made 15-bit as GBDK's macro makes it.
struct source {
    std::map<std::string, bytes> arrays;
    std::map<std::string, std::vector<colour15>> palettes;
    std::vector<std::string> includes;
};
inline source read_source(const std::string& text) {
    source s;
    std::size_t at = 0;
    while ((at = text.find("#include <", at)) != std::string::npos) {
        s.includes.push_back(text.substr(at + 10, text.find('>', at) - at - 10));
        at += 10;
    }
    const auto values_of = [&](std::size_t open, std::size_t close, const std::string& item) {
        std::vector<std::string> items;
        for (std::size_t i = text.find(item, open); i < close; i = text.find(item, i + 1)) {
            items.push_back(text.substr(i + item.size(), text.find_first_of(",\n)}", i + item.size() + 1) - i - item.size()));
        }
        return items;
    };
    for (const std::string head : {"const unsigned char ", "const palette_color_t "}) {
        for (at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
            const std::string name = text.substr(at + head.size(), text.find('[', at) - at - head.size());
            const std::size_t open = text.find('{', at);
            const std::size_t close = text.find("};", open);
            if (head[6] == 'u') {
                for (const auto& hex : values_of(open, close, "0x")) {
                    s.arrays[name].push_back(static_cast<std::uint8_t>(std::stoi(hex, nullptr, 16)));
                }
                continue;
            }
            for (std::size_t i = text.find("RGB8(", open); i < close; i = text.find("RGB8(", i + 1)) {
                unsigned r = 0, g = 0, b = 0;
                EXPECT_EQ(std::sscanf(text.c_str() + i, "RGB8(%u, %u, %u)", &r, &g, &b), 3);
                s.palettes[name].push_back((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10);
            }
        }
    }
    return s;
}

// A tile's pixel (0 to 3) from its 16 bytes, flipped as the attribute says.
inline int pixel_of(const bytes& tiles, std::size_t tile, int x, int y, int flips = 0) {
    const int tx = (flips & 0x20) ? 7 - x : x;
    const int ty = (flips & 0x40) ? 7 - y : y;
    const std::uint8_t low = tiles.at(tile * 16 + static_cast<std::size_t>(2 * ty));
    const std::uint8_t high = tiles.at(tile * 16 + static_cast<std::size_t>(2 * ty + 1));
    return (low >> (7 - tx) & 1) | (high >> (7 - tx) & 1) << 1;
}

// Each pixel drawn through its palette is the image's colour (or, colour 0 with see-through
// colour 0, a pixel of alpha 0). `at(cell)` gives a cell's tile and attribute.
template <class Cell>
void expect_drawn(const picture& image, const std::vector<colour15>& palettes, const bytes& tiles,
                  bool see_through, Cell at) {
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto [tile, attribute] = at(x / 8, y / 8);
            const int number = pixel_of(tiles, tile, x % 8, y % 8, attribute);
            if (see_through && number == 0) {
                wrong += image.alpha(x, y) != 0;
                continue;
            }
            const std::size_t entry = static_cast<std::size_t>(4 * (attribute & 7) + number);
            wrong += entry >= palettes.size() || palettes[entry] != image.colour(x, y) ||
                     (see_through && image.alpha(x, y) != 255);
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels drawn back unlike the image";
}

// A picture of `across` x `down` tiles: `palettes` of 4 colours each (5-bit channels widened),
// each tile through one of them, its pixels of a random part of it.
inline picture designed(int across, int down, int palettes, std::mt19937& random, bool subsets = true) {
    std::vector<std::array<std::array<std::uint8_t, 3>, 4>> chosen(static_cast<std::size_t>(palettes));
    std::set<colour15> used;
    for (auto& p : chosen) {
        for (auto& c : p) {
            std::array<std::uint8_t, 3> rgb{};
            do {
                for (auto& v : rgb) {
                    const unsigned five = random() % 32;
                    v = static_cast<std::uint8_t>(five << 3 | five >> 2);
                }
            } while (!used.insert(colour_of(rgb.data())).second);
            c = rgb;
        }
    }
    picture p{across * 8, down * 8, bytes(static_cast<std::size_t>(across * down * 256))};
    for (int t = 0; t < across * down; ++t) {
        const auto& palette = chosen[random() % chosen.size()];
        const unsigned part = subsets ? 1 + random() % 15 : 15;
        std::vector<std::size_t> entries;
        for (std::size_t e = 0; e < 4; ++e) {
            if (part >> e & 1) {
                entries.push_back(e);
            }
        }
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const auto& rgb = palette[entries[random() % entries.size()]];
                auto* px = &p.rgba[static_cast<std::size_t>(4 * ((t / across * 8 + y) * p.width + t % across * 8 + x))];
                std::copy(rgb.begin(), rgb.end(), px);
                px[3] = 255;
            }
        }
    }
    return p;
}

// A map: each cell's tile number and attribute; the tile's place in the array from its number
// and bank (bank 0 from the first tile, after the tileset's; bank 1 from 0, after bank 0's).
struct drawn_map {
    const bytes& map;
    const bytes& attributes;
    int across;
    int first;
    std::size_t set_tiles = 0;
    std::pair<std::size_t, int> operator()(int cx, int cy) const {
        const auto cell = static_cast<std::size_t>(cy * across + cx);
        const int number = map.at(cell);
        const int attribute = attributes.at(cell);
        const std::size_t in_bank0 = static_cast<std::size_t>(256 - first);
        const std::size_t index = (attribute & 0x08) ? in_bank0 + static_cast<std::size_t>(number)
                                                     : static_cast<std::size_t>(number - first);
        return {index - set_tiles, attribute};
    }
};

// A picture's tiles mirrored: each tile of the left half again on the right, flipped as its
// place says.
inline picture with_mirrors(picture p) {
    const int across = p.width / 8;
    for (int t = 0; t < across / 2 * (p.height / 8); ++t) {
        const int tx = t % (across / 2);
        const int ty = t / (across / 2);
        const int flips = t % 4;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int sx = (flips & 1) ? 7 - x : x;
                const int sy = (flips & 2) ? 7 - y : y;
                const auto from = static_cast<std::size_t>(4 * ((ty * 8 + sy) * p.width + tx * 8 + sx));
                const auto to = static_cast<std::size_t>(4 * ((ty * 8 + y) * p.width + (across / 2 + tx) * 8 + x));
                std::copy_n(p.rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                            p.rgba.begin() + static_cast<std::ptrdiff_t>(to));
            }
        }
    }
    return p;
}

// A picture of tiles, each wholly of the colours listed for it (in turn, pixel by pixel), 5-bit
// channel values widened: colour k is (k, 31 - k, k * 7 % 32).
inline picture of_sets(int across, const std::vector<std::vector<int>>& tiles) {
    const int down = static_cast<int>(tiles.size()) / across;
    picture p{across * 8, down * 8, bytes(static_cast<std::size_t>(across * down * 256))};
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        for (int i = 0; i < 64; ++i) {
            const int k = tiles[t][static_cast<std::size_t>(i) % tiles[t].size()];
            const unsigned channels[3] = {static_cast<unsigned>(k), 31u - static_cast<unsigned>(k),
                                          static_cast<unsigned>(k * 7 % 32)};
            auto* px = &p.rgba[static_cast<std::size_t>(4 * ((static_cast<int>(t) / across * 8 + i / 8) * p.width +
                                                             static_cast<int>(t) % across * 8 + i % 8))];
            for (int c = 0; c < 3; ++c) {
                px[c] = static_cast<std::uint8_t>(channels[c] << 3 | channels[c] >> 2);
            }
            px[3] = 255;
        }
    }
    return p;
}

} // namespace colour_model
