#include <gtest/gtest.h>

#include <random>

#include "encode/encode.h"
#include "support/model.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// Each pixel's colour number, as the conversion gives it: the image's levels found, then each
// pixel ranked among them. Empty for more than four levels.
std::optional<bytes> indices_of(const bytes& grey) {
    const auto levels = pindrel::find_grey_levels(grey);
    if (!levels) {
        return std::nullopt;
    }
    bytes indices(grey.size());
    pindrel::colour_pixels(grey, {}, {*levels}, indices);
    return indices;
}

struct rank_case {
    const char* what;
    bytes grey;
    bytes expected;
};

TEST(ColorIndices, RanksLevelsByBrightness) {
    const rank_case cases[] = {
        {"one level, white", {255, 255, 255}, {0, 0, 0}},
        {"one level, black", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"black and white", {0, 255, 255, 0}, {1, 0, 0, 1}},
        {"three levels use 0..2", {0, 128, 255, 128}, {2, 1, 0, 1}},
        {"four levels", {255, 170, 85, 0}, {0, 1, 2, 3}},
        {"four levels, darkest first", {0, 85, 170, 255}, {3, 2, 1, 0}},
        {"four levels, mixed first-seen order", {85, 255, 0, 170, 85}, {2, 0, 3, 1, 2}},
        {"relative, not absolute", {10, 11, 12, 13}, {3, 2, 1, 0}},
        {"two dark levels", {3, 1, 3}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto indices = indices_of(c.grey);
        ASSERT_TRUE(indices.has_value());
        EXPECT_EQ(*indices, c.expected);
    }
}

TEST(ColorIndices, RejectsAFifthLevelWherever) {
    const bytes cases[] = {
        {0, 1, 2, 3, 4},
        {9, 9, 9, 9, 9, 9, 8, 7, 6, 9, 9, 5}, // the fifth level only in the last pixel
        {4, 0, 1, 2, 3, 0, 0},
    };
    for (const auto& grey : cases) {
        EXPECT_FALSE(indices_of(grey).has_value());
    }
}

TEST(ColorIndices, LevelsFirstSeenFarIntoALargeImage) {
    // New levels appear late and at scattered places; the scan must still see each of them.
    bytes grey(100000, 200);
    grey[4095] = 7;
    grey[4096] = 90;
    grey[50001] = 255;
    auto indices = indices_of(grey);
    ASSERT_TRUE(indices.has_value());
    EXPECT_EQ(*indices, model::ranks(grey));

    for (std::size_t at : {std::size_t{4097}, std::size_t{8191}, grey.size() - 1}) {
        bytes five = grey;
        five[at] = 1;
        EXPECT_FALSE(indices_of(five).has_value()) << "fifth level at " << at;
    }
}

// Levels are gathered a block of 4096 pixels at a time; a block of known levels is checked
// against all four entries, the unused ones standing for a known level. Here the first block
// leaves one entry unused, the second brings black and white, and the third a fifth level.
TEST(ColorIndices, AnUnusedEntryIsNoLevel) {
    bytes grey;
    for (const bytes& greys : {bytes{255, 170, 85}, bytes{255, 0}, bytes{40}}) {
        for (int p = 0; p < 64 * 64; ++p) {
            grey.push_back(greys[static_cast<std::size_t>(p) % greys.size()]);
        }
    }
    EXPECT_FALSE(indices_of(grey).has_value());
    grey.resize(2 * 64 * 64); // without the fifth level
    EXPECT_EQ(indices_of(grey), model::ranks(grey));
}

TEST(ColorIndices, TwoDimensionalImageInRasterOrder) {
    const bytes grey = {0, 255, 255, 0, 85, 85, 0, 255};
    EXPECT_EQ(indices_of(grey), (bytes{2, 0, 0, 2, 1, 1, 2, 0}));
}

TEST(ColorIndices, AgreesWithTheLiteralRankOnRandomImages) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        bytes levels(1 + random() % 4);
        for (auto& level : levels) {
            level = static_cast<std::uint8_t>(random());
        }
        bytes grey(1 + random() % 300);
        for (auto& g : grey) {
            g = levels[random() % levels.size()];
        }
        const auto indices = indices_of(grey);
        ASSERT_TRUE(indices.has_value());
        ASSERT_EQ(*indices, model::ranks(grey)) << "trial " << trial;
    }
}

// Levels found over the whole image rank any part of it as they rank the whole: a band's
// darkest pixel is not moved to its own index 0.
TEST(ColourPixels, APartIsRankedByTheWholeImagesLevels) {
    const bytes grey = {255, 255, 170, 255, 0, 85, 170, 0};
    const auto levels = pindrel::find_grey_levels(grey);
    ASSERT_TRUE(levels.has_value());
    EXPECT_EQ(levels->count, 4);
    bytes part(4);
    pindrel::colour_pixels(std::span(grey).first(4), {}, {*levels}, part);
    EXPECT_EQ(part, (bytes{0, 0, 1, 0}));
    pindrel::colour_pixels(std::span(grey).last(4), {}, {*levels}, part);
    EXPECT_EQ(part, (bytes{3, 2, 1, 3}));
}

} // namespace
