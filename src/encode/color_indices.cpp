#include "encode/encode.h"

#include <algorithm>

namespace pindrel {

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

std::optional<grey_levels> levels_of(const grey_counts& counts) {
    grey_levels found;
    for (std::size_t g = 0; g < counts.size(); ++g) {
        if (counts[g] == 0) {
            continue;
        }
        if (found.count == 4) {
            return std::nullopt;
        }
        found.values[static_cast<std::size_t>(found.count++)] = static_cast<std::uint8_t>(g);
    }
    return found;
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

std::optional<std::vector<std::uint8_t>> build_color_indices(const grey_image& image) {
    const auto levels = levels_of(count_greys(image.pixels));
    if (!levels) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> indices(image.pixels.size());
    rank_by_brightness(image.pixels, *levels, indices);
    return indices;
}

} // namespace pindrel
