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

// False when the block holds more than `most` levels.
bool add_from(std::span<const std::uint8_t> block, grey_levels& found, int most) {
    auto& levels = found.values;
    for (std::uint8_t g : block) {
        if (std::find(levels.begin(), levels.begin() + found.count, g) !=
            levels.begin() + found.count) {
            continue;
        }
        if (found.count == most) {
            return false;
        }
        levels[found.count++] = g;
    }
    return true;
}

// The same, of the opaque pixels alone.
bool add_opaque_from(std::span<const std::uint8_t> block, std::span<const std::uint8_t> alpha,
                     grey_levels& found, int most) {
    for (std::size_t p = 0; p < block.size(); ++p) {
        if (alpha[p] != 0 && !add_from(block.subspan(p, 1), found, most)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<grey_levels> find_grey_levels(std::span<const std::uint8_t> pixels,
                                            std::span<const std::uint8_t> alpha, int most) {
    grey_levels found;
    for (std::size_t at = 0; at < pixels.size(); at += block_size) {
        const std::size_t size = std::min(block_size, pixels.size() - at);
        const auto block = pixels.subspan(at, size);
        if (!alpha.empty()) {
            if (!add_opaque_from(block, alpha.subspan(at, size), found, most)) {
                return std::nullopt;
            }
            continue;
        }
        std::array<std::uint8_t, 4> padded = found.values;
        std::fill(padded.begin() + found.count, padded.end(), padded[0]);
        if ((found.count == 0 || !all_known(block, padded)) && !add_from(block, found, most)) {
            return std::nullopt;
        }
    }
    return found;
}

std::vector<std::size_t> first_of_each_grey(std::span<const std::uint8_t> pixels,
                                            std::span<const std::uint8_t> alpha) {
    std::array<bool, 256> seen{};
    std::vector<std::size_t> firsts;
    for (std::size_t p = 0; p < pixels.size() && firsts.size() < seen.size(); ++p) {
        if ((alpha.empty() || alpha[p] != 0) && !seen[pixels[p]]) {
            seen[pixels[p]] = true;
            firsts.push_back(p);
        }
    }
    return firsts;
}

std::optional<std::size_t> partly_see_through(std::span<const std::uint8_t> alpha) {
    const auto at = std::find_if(alpha.begin(), alpha.end(),
                                 [](std::uint8_t a) { return a != 0 && a != 255; });
    return at == alpha.end() ? std::nullopt
                             : std::optional(static_cast<std::size_t>(at - alpha.begin()));
}

std::optional<std::size_t> grey_not_among(std::span<const std::uint8_t> pixels,
                                          std::span<const std::uint8_t> alpha,
                                          const grey_levels& greys) {
    std::array<bool, 256> listed{};
    for (int i = 0; i < greys.count; ++i) {
        listed[greys.values[static_cast<std::size_t>(i)]] = true;
    }
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        if ((alpha.empty() || alpha[p] != 0) && !listed[pixels[p]]) {
            return p;
        }
    }
    return std::nullopt;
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

void colour_pixels(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> alpha,
                   const colour_rule& rule, std::span<std::uint8_t> colours) {
    // Branch-free compares the compiler vectorises. Ranked, absent entries are 0, which is
    // brighter than nothing; listed, they repeat the first grey, and count for nothing.
    std::array<std::uint8_t, 4> g4{};
    const int count = rule.greys.count;
    std::copy(rule.greys.values.begin(), rule.greys.values.begin() + count, g4.begin());
    const std::uint8_t first = rule.first;
    if (rule.listed) {
        std::fill(g4.begin() + count, g4.end(), g4[0]);
        const auto [a, b, c, d] = g4;
        const std::uint8_t one = b != a;
        const std::uint8_t two = c != a ? 2 : 0;
        const std::uint8_t three = d != a ? 3 : 0;
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            const std::uint8_t g = pixels[p];
            colours[p] = static_cast<std::uint8_t>(first + (g == b) * one + (g == c) * two +
                                                   (g == d) * three);
        }
    } else {
        const auto [a, b, c, d] = g4;
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            const std::uint8_t g = pixels[p];
            colours[p] = static_cast<std::uint8_t>(first + (a > g) + (b > g) + (c > g) + (d > g));
        }
    }
    if (!alpha.empty()) {
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            colours[p] = alpha[p] != 0 ? colours[p] : 0;
        }
    }
}

} // namespace pindrel
