/*
 * Checks pindrel::pack_tiles, which turns colour indices, one byte a pixel, into 8x8 tiles of 16
 * bytes. Hand-written bytes pin down the layout, random images must come back unchanged through
 * model::unpack_tiles, and an image packed in bands must equal the same image packed whole. The
 * caller sizes the output before each call, at a quarter of the index count. The random generators
 * have fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <random>

#include "encode/encode.h"
#include "support/model.h"

namespace {

using bytes = std::vector<std::uint8_t>;

bytes repeat(const bytes& unit, int times) {
    bytes out;
    for (int i = 0; i < times; ++i) {
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

bytes concat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Builds an index image from a function of (x, y).
bytes packed(const bytes& indices, int width, int height) {
    // At two bits a pixel, four indices fill one byte: an 8x8 tile's 64 indices give 16 bytes.
    bytes tiles(indices.size() / 4);
    pindrel::pack_tiles(indices, width, height, tiles);
    return tiles;
}

// Calls index_at once a pixel, left to right and then down, so a callback that draws from a
// generator gives the same image each run.
template <class F> bytes image(int width, int height, F index_at) {
    bytes out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.push_back(static_cast<std::uint8_t>(index_at(x, y)));
        }
    }
    return out;
}

struct pack_case {
    const char* what;
    int width;
    int height;
    bytes indices;
    bytes expected;
};

TEST(PackTiles, PlanesAndTileOrder) {
    const bytes row_0123 = {0, 1, 2, 3, 0, 1, 2, 3};
    const bytes row_21 = {2, 1, 0, 2, 1, 0, 2, 1};
    // Each tile row is two bytes, the low bits first and then the high bits. For 0,1,2,3,0,1,2,3
    // the low bits are 01010101 (0x55) and the high bits 00110011 (0x33).
    const pack_case cases[] = {
        {"indices 0,1,2,3 repeated", 8, 8, repeat(row_0123, 8), repeat({0x55, 0x33}, 8)},
        {"indices 2,1,0 repeated", 8, 8, repeat(row_21, 8), repeat({0x49, 0x92}, 8)},
        {"left tile 0, right tile 1", 16, 8, image(16, 8, [](int x, int) { return x >= 8; }),
         concat({bytes(16, 0x00), repeat({0xFF, 0x00}, 8)})},
        {"top tile 1, bottom tile 0", 8, 16, image(8, 16, [](int, int y) { return y < 8; }),
         concat({repeat({0xFF, 0x00}, 8), bytes(16, 0x00)})},
        {"quadrants in reading order", 16, 16,
         image(16, 16, [](int x, int y) { return (x >= 8) + 2 * (y >= 8); }),
         concat(
             {bytes(16, 0x00), repeat({0xFF, 0x00}, 8), repeat({0x00, 0xFF}, 8), bytes(16, 0xFF)})},
        {"leftmost pixel is bit 7", 8, 8,
         image(8, 8, [](int x, int y) { return x == 0 && y == 0; }),
         concat({{0x80, 0x00}, bytes(14, 0x00)})},
        {"rightmost pixel is bit 0, row order", 8, 8,
         image(8, 8, [](int x, int y) { return (x == 7 && y == 1) ? 3 : 0; }),
         concat({{0x00, 0x00, 0x01, 0x01}, bytes(12, 0x00)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(packed(c.indices, c.width, c.height), c.expected);
    }
}

TEST(PackTiles, RandomImagesRoundTrip) {
    std::mt19937 random(11);
    // Both sides are multiples of 8, and most sizes are not square, so swapped width and height
    // would show.
    const std::pair<int, int> sizes[] = {{8, 8}, {16, 8}, {8, 24}, {40, 24}, {64, 64}, {8, 256}};
    for (const auto& [width, height] : sizes) {
        const bytes indices = image(width, height, [&](int, int) { return random() % 4; });
        const bytes tiles = packed(indices, width, height);
        ASSERT_EQ(tiles.size(), indices.size() / 4);
        EXPECT_EQ(model::unpack_tiles(tiles, width, height), indices) << width << "x" << height;
    }
}

// The tiles of a tall image are those of its bands of eight rows, one after another.
TEST(PackTiles, BandByBandAsAWhole) {
    std::mt19937 random(12);
    const int width = 40;
    const int height = 64;
    const bytes indices = image(width, height, [&](int, int) { return random() % 4; });
    const bytes whole = packed(indices, width, height);
    bytes banded;
    // A band of 40x8 pixels packs to 80 bytes, five tiles. The buffer is reused, so each band is
    // appended before the next overwrites it.
    bytes band(static_cast<std::size_t>(width) * 2);
    for (int y = 0; y < height; y += 8) {
        // At y = 8 the view starts at index 320 and spans 320 indices, without copying them.
        const auto rows = std::span(indices).subspan(static_cast<std::size_t>(y) * width,
                                                     static_cast<std::size_t>(width) * 8);
        pindrel::pack_tiles(rows, width, 8, band);
        banded.insert(banded.end(), band.begin(), band.end());
    }
    EXPECT_EQ(banded, whole);
}

} // namespace
