#include "encode/encode.h"

#include <algorithm>

namespace pindrel {

namespace {

// Levels are collected in blocks: a block made only of known levels, the common case, is
// checked with branch-free compares the compiler vectorises; only a block that brings a new
// level is walked pixel by pixel. A fifth level stops the scan within its block.
constexpr std::size_t block_size = 4096;

// The known levels, unused entries repeating the first.
bool all_known(std::span<const std::uint8_t> block, const std::array<std::uint8_t, 4>& levels) {
    const auto [a, b, c, d] = levels;
    std::uint8_t known = 1;
    for (std::uint8_t g : block) {
        known &= static_cast<std::uint8_t>((g == a) | (g == b) | (g == c) | (g == d));
    }
    return known != 0;
}

// False when the block holds a fifth level.
bool add_from(std::span<const std::uint8_t> block, grey_levels& found) {
    auto& levels = found.values;
    for (std::uint8_t g : block) {
        if (std::find(levels.begin(), levels.begin() + found.count, g) !=
            levels.begin() + found.count) {
            continue;
        }
        if (found.count == 4) {
            return false;
        }
        levels[found.count++] = g;
    }
    return true;
}

} // namespace

std::optional<grey_levels> find_grey_levels(std::span<const std::uint8_t> pixels) {
    grey_levels found;
    for (std::size_t at = 0; at < pixels.size(); at += block_size) {
        const auto block = pixels.subspan(at, std::min(block_size, pixels.size() - at));
        std::array<std::uint8_t, 4> padded = found.values;
        std::fill(padded.begin() + found.count, padded.end(), padded[0]);
        if ((found.count == 0 || !all_known(block, padded)) && !add_from(block, found)) {
            return std::nullopt;
        }
    }
    return found;
}

grey_counts count_greys(std::span<const std::uint8_t> pixels) {
    // Four tables, each counting every fourth pixel, so that runs of one grey do not wait on
    // the previous pixel's count; 32-bit counts, added up before they could overflow.
    constexpr std::size_t block = std::size_t{1} << 30;
    grey_counts counts{};
    for (std::size_t at = 0; at < pixels.size(); at += block) {
        const auto part = pixels.subspan(at, std::min(block, pixels.size() - at));
        std::array<std::array<std::uint32_t, 256>, 4> tables{};
        std::size_t p = 0;
        for (; p + 4 <= part.size(); p += 4) {
            ++tables[0][part[p]];
            ++tables[1][part[p + 1]];
            ++tables[2][part[p + 2]];
            ++tables[3][part[p + 3]];
        }
        for (; p < part.size(); ++p) {
            ++tables[0][part[p]];
        }
        for (std::size_t g = 0; g < 256; ++g) {
            counts[g] += std::uint64_t{tables[0][g]} + tables[1][g] + tables[2][g] + tables[3][g];
        }
    }
    return counts;
}

void rank_by_brightness(std::span<const std::uint8_t> pixels, const grey_levels& levels,
                        std::span<std::uint8_t> indices) {
    // A pixel's index is the number of distinct levels brighter than it. Absent entries are
    // set to 0, which is brighter than nothing.
    std::array<std::uint8_t, 4> present{};
    std::copy(levels.values.begin(), levels.values.begin() + levels.count, present.begin());
    const auto [a, b, c, d] = present;
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        const std::uint8_t g = pixels[p];
        indices[p] = static_cast<std::uint8_t>((a > g) + (b > g) + (c > g) + (d > g));
    }
}

} // namespace pindrel
