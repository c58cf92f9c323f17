// The distinct tiles of an image and its map, held to the literal model on images with repeats,
// tiles a bit apart and tiles chosen against hash tables; past the numbers' limit, the count of
// distinct tiles, exact, with no tiles or map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "encode/encode.h"
#include "support/crafted_tiles.h"
#include "support/model.h"

namespace {

using bytes = model::bytes;

// A picture of `across` x `down` cells, each one of `kinds` random 8x8 blocks of four greys;
// with `near`, each block has a twin that differs from it in one pixel.
bytes picture(int across, int down, int kinds, std::mt19937& random, bool near = false) {
    const std::uint8_t greys[4] = {255, 170, 85, 0};
    std::vector<bytes> blocks(static_cast<std::size_t>(kinds), bytes(64));
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (near && b % 2 == 1) {
            blocks[b] = blocks[b - 1];
            auto& g = blocks[b][random() % 64];
            g = g == 0 ? 85 : 0;
            continue;
        }
        for (auto& g : blocks[b]) {
            g = greys[random() % 4];
        }
    }
    bytes grey(static_cast<std::size_t>(across * down * 64));
    for (int cy = 0; cy < down; ++cy) {
        for (int cx = 0; cx < across; ++cx) {
            const auto& block = blocks[random() % blocks.size()];
            for (int y = 0; y < 8; ++y) {
                std::copy_n(block.begin() + y * 8, 8,
                            grey.begin() + ((cy * 8 + y) * across * 8 + cx * 8));
            }
        }
    }
    return grey;
}

struct map_case {
    const char* what;
    bytes grey;
    int width;
    int height;
    unsigned first;
    bool one_bit;
};

void expect_as_model(const map_case& c) {
    SCOPED_TRACE(c.what);
    const pindrel::grey_image image{c.width, c.height, c.grey, {}};
    const auto levels = pindrel::find_grey_levels(c.grey);
    ASSERT_TRUE(levels);
    auto tiles = model::tiles_of(c.grey, c.width, c.height);
    if (c.one_bit) {
        tiles = model::one_bit(tiles);
    }
    const auto expected = model::mapped_from(tiles, static_cast<int>(c.first));
    const auto mapped = pindrel::map_tiles(image, {*levels}, c.one_bit, c.first);
    EXPECT_EQ(mapped.distinct, expected.tiles.size());
    EXPECT_FALSE(mapped.sorted) << "found by the hash, within its bound";
    if (expected.tiles.size() <= 256 - c.first) {
        EXPECT_EQ(mapped.tiles, model::joined(expected.tiles));
        EXPECT_EQ(mapped.map, expected.map);
    } else {
        EXPECT_TRUE(mapped.tiles.empty());
        EXPECT_TRUE(mapped.map.empty());
    }
}

TEST(MapTiles, AsTheModelHasThem) {
    std::mt19937 random(5);
    const auto two_greys = [](bytes grey) {
        for (auto& g : grey) {
            g = g > 100 ? 255 : 0;
        }
        return grey;
    };
    const auto crafted = support::picture_of_tiles(support::crafted_tiles(600), 30);
    const map_case cases[] = {
        {"a few kinds", picture(4, 3, 3, random), 32, 24, 0, false},
        {"a screen from 96", picture(20, 18, 40, random), 160, 144, 96, false},
        {"past the numbers from 230", picture(20, 18, 40, random), 160, 144, 230, false},
        {"exactly the numbers from 216", picture(20, 18, 40, random), 160, 144, 216, false},
        {"many kinds, refused", picture(64, 64, 4096, random), 512, 512, 0, false},
        {"tiles one pixel apart", picture(16, 16, 200, random, true), 128, 128, 0, false},
        {"1 bit a pixel", two_greys(picture(8, 8, 6, random)), 64, 64, 0, true},
        {"1 bit, one pixel apart", two_greys(picture(8, 8, 40, random, true)), 64, 64, 0, true},
        {"tiles chosen against a hash", crafted, 240, 160, 0, false},
        {"one tile", bytes(64, 7), 8, 8, 255, false},
    };
    for (const auto& c : cases) {
        expect_as_model(c);
    }
}

// Tiles whose hashes are all one under the hash's key are found by sorting, as the model has
// them; under any other key, by the hash.
TEST(MapTiles, TilesMadeAgainstTheKeyAreSorted) {
    constexpr std::uint64_t key = 0x5EED;
    const auto crafted = support::picture_of_tiles(support::crafted_against_key(240, key), 16);
    const pindrel::grey_image image{128, 120, crafted, {}};
    const auto levels = *pindrel::find_grey_levels(crafted);
    const auto expected = model::mapped_from(model::tiles_of(crafted, 128, 120), 0);
    for (const std::uint64_t k : {key, key + 1}) {
        SCOPED_TRACE(k);
        pindrel::map_numbering numbering;
        numbering.hash_key = k;
        const auto mapped = pindrel::map_tiles(image, {levels}, false, numbering);
        EXPECT_EQ(mapped.sorted, k == key);
        EXPECT_EQ(mapped.distinct, 240u);
        EXPECT_EQ(mapped.tiles, model::joined(expected.tiles));
        EXPECT_EQ(mapped.map, expected.map);
    }
}

// Every number up to 255 is used: a map of 256 distinct tiles from 0, and of one from 255.
TEST(MapTiles, TheLastNumberIsUsed) {
    const auto crafted = support::picture_of_tiles(support::crafted_tiles(256), 16);
    const pindrel::grey_image image{128, 128, crafted, {}};
    const auto levels = *pindrel::find_grey_levels(crafted);
    const auto all = pindrel::map_tiles(image, {levels}, false, 0);
    ASSERT_EQ(all.distinct, 256u);
    EXPECT_EQ(all.map.back(), 255);
    EXPECT_EQ(all.tiles.size(), 256u * 16);
    EXPECT_EQ(pindrel::map_tiles(image, {levels}, false, 1).map.size(), 0u) << "257 numbers needed";
}

// 8x16 sprites: for each band of 16 rows, each column's upper tile, then its lower one.
TEST(TilesInForm, TallSpritesAndOneBit) {
    bytes grey(16 * 32);
    for (std::size_t p = 0; p < grey.size(); ++p) {
        const std::size_t x = p % 16;
        const std::size_t y = p / 16;
        grey[p] = (x / 8 + 2 * (y / 8)) % 2 == 0 ? 0 : 255; // tiles 0, 1 / 2, 3 / ...
        grey[p] = static_cast<std::uint8_t>(grey[p] ^ ((x + y) % 3 == 0 ? 255 : 0));
    }
    const pindrel::grey_image image{16, 32, grey, {}};
    const auto levels = *pindrel::find_grey_levels(grey);
    const auto tall = model::tall_sprites(model::tiles_of(grey, 16, 32), 16);
    EXPECT_EQ(pindrel::tiles_in_form(image, {levels}, {false, true}), model::joined(tall));
    EXPECT_EQ(pindrel::tiles_in_form(image, {levels}, {true, true}),
              model::joined(model::one_bit(tall)));
}

} // namespace
