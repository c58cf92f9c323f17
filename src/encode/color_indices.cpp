#include "encode/encode.h"

#include <algorithm>
#include <array>

namespace pindrel {

namespace {

// Levels are collected in blocks: a block made only of known levels, the common case, is
// checked with branch-free compares the compiler vectorises; only a block that brings a new
// level is walked pixel by pixel. A fifth level stops the scan within its block.
constexpr std::size_t block_size = 4096;

struct level_set {
    std::array<std::uint8_t, 4> levels{}; // unused entries repeat levels[0]
    int count = 0;

    bool all_known(std::span<const std::uint8_t> block) const {
        const auto [a, b, c, d] = levels;
        std::uint8_t known = 1;
        for (std::uint8_t g : block) {
            known &= static_cast<std::uint8_t>((g == a) | (g == b) | (g == c) | (g == d));
        }
        return known != 0;
    }

    // False when the block holds a fifth level.
    bool add_from(std::span<const std::uint8_t> block) {
        for (std::uint8_t g : block) {
            if (std::find(levels.begin(), levels.begin() + count, g) != levels.begin() + count) {
                continue;
            }
            if (count == 4) {
                return false;
            }
            levels[count++] = g;
            std::fill(levels.begin() + count, levels.end(), levels[0]);
        }
        return true;
    }
};

} // namespace

std::optional<std::vector<std::uint8_t>> build_color_indices(const grey_image& image) {
    const auto pixels = image.pixels;
    level_set found;
    for (std::size_t at = 0; at < pixels.size(); at += block_size) {
        const auto block = pixels.subspan(at, std::min(block_size, pixels.size() - at));
        if ((found.count == 0 || !found.all_known(block)) && !found.add_from(block)) {
            return std::nullopt;
        }
    }

    // A pixel's index is the number of distinct levels brighter than it. Absent entries are
    // set to 0, which is brighter than nothing.
    std::array<std::uint8_t, 4> levels{};
    std::copy(found.levels.begin(), found.levels.begin() + found.count, levels.begin());
    const auto [a, b, c, d] = levels;
    std::vector<std::uint8_t> indices(pixels.size());
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        const std::uint8_t g = pixels[p];
        indices[p] = static_cast<std::uint8_t>((a > g) + (b > g) + (c > g) + (d > g));
    }
    return indices;
}

} // namespace pindrel
