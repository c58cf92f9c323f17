// The distinct tiles of an image and its map, held to a plain model on images with repeats;
// and past the numbers' limit, the count of distinct tiles, exact, with no tiles or map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "encode/encode.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// A picture of `across` x `down` cells, each one of `kinds` random 8x8 blocks of four greys.
bytes picture(int across, int down, int kinds, std::mt19937& random) {
    const std::uint8_t greys[4] = {255, 170, 85, 0};
    std::vector<bytes> blocks(static_cast<std::size_t>(kinds), bytes(64));
    for (auto& block : blocks) {
        for (auto& g : block) {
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

TEST(MapTiles, AsThePlainModelHasThem) {
    std::mt19937 random(5);
    for (const auto& [across, down, kinds, first, one_bit] :
         {std::tuple{4, 3, 3, 0u, false}, std::tuple{20, 18, 40, 96u, false},
          std::tuple{20, 18, 40, 230u, false}, std::tuple{64, 64, 4096, 0u, false},
          std::tuple{8, 8, 6, 0u, true}}) {
        SCOPED_TRACE(testing::Message()
                     << across << " x " << down << ", " << kinds << " kinds, from " << first);
        bytes grey = picture(across, down, kinds, random);
        if (one_bit) { // two greys
            for (auto& g : grey) {
                g = g > 100 ? 255 : 0;
            }
        }
        const pindrel::grey_image image{across * 8, down * 8, grey};
        const auto levels = *pindrel::find_grey_levels(grey);
        // The model: every tile in reading order, kept once at its first appearance.
        const auto all = pindrel::tiles_in_form(image, levels, {one_bit, false});
        const std::size_t size = one_bit ? 8 : 16;
        std::vector<bytes> distinct;
        bytes map;
        for (std::size_t at = 0; at < all.size(); at += size) {
            const bytes tile(all.begin() + static_cast<std::ptrdiff_t>(at),
                             all.begin() + static_cast<std::ptrdiff_t>(at + size));
            auto found = std::find(distinct.begin(), distinct.end(), tile);
            if (found == distinct.end()) {
                distinct.push_back(tile);
                found = distinct.end() - 1;
            }
            map.push_back(static_cast<std::uint8_t>(first + (found - distinct.begin())));
        }
        const auto mapped = pindrel::map_tiles(image, levels, one_bit, first);
        EXPECT_EQ(mapped.distinct, distinct.size());
        if (distinct.size() <= 256 - first) {
            bytes joined;
            for (const auto& tile : distinct) {
                joined.insert(joined.end(), tile.begin(), tile.end());
            }
            EXPECT_EQ(mapped.tiles, joined);
            EXPECT_EQ(mapped.map, map);
        } else {
            EXPECT_TRUE(mapped.tiles.empty());
            EXPECT_TRUE(mapped.map.empty());
        }
    }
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
    const pindrel::grey_image image{16, 32, grey};
    const auto levels = *pindrel::find_grey_levels(grey);
    const auto plain = pindrel::tiles_in_form(image, levels, {});
    const auto tile = [&plain](std::size_t n) {
        return bytes(plain.begin() + static_cast<std::ptrdiff_t>(16 * n),
                     plain.begin() + static_cast<std::ptrdiff_t>(16 * n + 16));
    };
    bytes expected;
    for (const std::size_t n : {0, 2, 1, 3, 4, 6, 5, 7}) {
        const auto t = tile(n);
        expected.insert(expected.end(), t.begin(), t.end());
    }
    EXPECT_EQ(pindrel::tiles_in_form(image, levels, {false, true}), expected);
    bytes low;
    for (std::size_t at = 0; at < expected.size(); at += 2) {
        low.push_back(expected[at]);
    }
    EXPECT_EQ(pindrel::tiles_in_form(image, levels, {true, true}), low);
}

} // namespace
