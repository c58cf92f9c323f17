// The Game Boy Color's colours: each unit's set of colours, the palettes ordered and each unit
// given one, and the pixels coloured through them.
#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "encode/encode.h"
#include "encode/reversed_bytes.h"

namespace pindrel {

namespace {

bool holds(const gbc_palette& palette, const colour_set& set) {
    const auto begin = palette.entries.begin() + palette.first;
    const auto end = begin + palette.count;
    return std::all_of(set.colours.begin(), set.colours.begin() + set.count,
                       [&](gbc_colour c) { return std::find(begin, end, c) != end; });
}

// A group's colours as a palette: brightest first from `first` (equally bright ones in the
// order of their values).
gbc_palette palette_of(const colour_set& group, std::uint8_t first) {
    gbc_palette palette;
    palette.first = first;
    palette.count = group.count;
    std::copy(group.colours.begin(), group.colours.begin() + group.count,
              palette.entries.begin() + first);
    std::stable_sort(palette.entries.begin() + first, palette.entries.begin() + first + group.count,
                     [](gbc_colour a, gbc_colour b) { return brightness_of(a) > brightness_of(b); });
    return palette;
}

// The colour number of a pixel of colour `c` through the palette: its entry.
std::uint8_t number_in(const gbc_palette& palette, gbc_colour c) {
    std::uint8_t number = 0;
    for (std::uint8_t e = palette.first; e < palette.first + palette.count; ++e) {
        number = palette.entries[e] == c ? e : number;
    }
    return number;
}

// A unit's tile bytes through a palette (an 8x8 unit: the 16 bytes of 2 bits a pixel).
using tile_bytes = std::array<std::uint8_t, 16>;
tile_bytes bytes_through(const grey_image& image, std::size_t unit, std::size_t across,
                         const gbc_palette& palette) {
    const auto width = static_cast<std::size_t>(image.width);
    const std::size_t x0 = unit % across * 8;
    const std::size_t y0 = unit / across * 8;
    tile_bytes bytes{};
    for (std::size_t y = 0; y < 8; ++y) {
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        for (std::size_t x = 0; x < 8; ++x) {
            const std::size_t p = (y0 + y) * width + x0 + x;
            const bool seen = image.alpha.empty() || image.alpha[p] != 0;
            const std::uint8_t number = seen ? number_in(palette, image.colours[p]) : 0;
            low = static_cast<std::uint8_t>(low << 1 | (number & 1));
            high = static_cast<std::uint8_t>(high << 1 | (number >> 1));
        }
        bytes[2 * y] = low;
        bytes[2 * y + 1] = high;
    }
    return bytes;
}

// The least of a tile and its mirrors, which every one of them shares.
tile_bytes least_mirror(const tile_bytes& bytes) {
    tile_bytes x = bytes;
    for (auto& b : x) {
        b = reversed_bytes[b];
    }
    const auto upside_down = [](const tile_bytes& t) {
        tile_bytes out{};
        for (std::size_t row = 0; row < 8; ++row) {
            out[2 * row] = t[2 * (7 - row)];
            out[2 * row + 1] = t[2 * (7 - row) + 1];
        }
        return out;
    };
    return std::min({bytes, x, upside_down(bytes), upside_down(x)});
}

} // namespace

bool any_colour(std::span<const gbc_colour> colours) {
    return std::any_of(colours.begin(), colours.end(), [](gbc_colour c) {
        return (c & 31) != (c >> 5 & 31) || (c & 31) != (c >> 10 & 31);
    });
}

unsigned brightness_of(gbc_colour colour) {
    const unsigned red = widened(colour & 31);
    const unsigned green = widened(colour >> 5 & 31);
    const unsigned blue = widened(colour >> 10 & 31);
    return (red * 77 + green * 150 + blue * 29) >> 8;
}

unit_colours colours_of_units(const grey_image& image, int unit_height, int room) {
    unit_colours units;
    units.unit_height = unit_height;
    units.across = static_cast<std::size_t>(image.width) / 8;
    const std::size_t down = static_cast<std::size_t>(image.height / unit_height);
    const auto width = static_cast<std::size_t>(image.width);
    units.sets.resize(units.across * down);
    for (std::size_t u = 0; u < units.sets.size(); ++u) {
        colour_set& set = units.sets[u];
        // Slots not yet filled hold what no colour is (colours have 15 bits), so that a pixel
        // of a colour already found, most of them, costs four comparisons and no branch.
        constexpr gbc_colour none = 0xFFFF;
        std::array<gbc_colour, 4> found{none, none, none, none};
        int count = 0;
        const std::size_t x0 = u % units.across * 8;
        const std::size_t y0 = u / units.across * static_cast<std::size_t>(unit_height);
        for (std::size_t y = y0; y < y0 + static_cast<std::size_t>(unit_height); ++y) {
            for (std::size_t p = y * width + x0; p < y * width + x0 + 8; ++p) {
                if (!image.alpha.empty() && image.alpha[p] == 0) {
                    continue;
                }
                const gbc_colour c = image.colours[p];
                if ((c == found[0]) | (c == found[1]) | (c == found[2]) | (c == found[3])) {
                    continue;
                }
                if (count == room) { // one more than the room: count them all
                    std::set<gbc_colour> all;
                    for (std::size_t yy = y0; yy < y0 + static_cast<std::size_t>(unit_height); ++yy) {
                        for (std::size_t q = yy * width + x0; q < yy * width + x0 + 8; ++q) {
                            if (image.alpha.empty() || image.alpha[q] != 0) {
                                all.insert(image.colours[q]);
                            }
                        }
                    }
                    units.crowded = u;
                    units.crowded_count = static_cast<int>(all.size());
                    units.sets.clear();
                    return units;
                }
                found[static_cast<std::size_t>(count++)] = c;
            }
        }
        // At most four: in order by insertion.
        for (int i = 1; i < count; ++i) {
            for (int j = i; j > 0 && found[static_cast<std::size_t>(j)] <
                                         found[static_cast<std::size_t>(j - 1)];
                 --j) {
                std::swap(found[static_cast<std::size_t>(j)], found[static_cast<std::size_t>(j - 1)]);
            }
        }
        std::copy(found.begin(), found.begin() + count, set.colours.begin());
        set.count = static_cast<std::uint8_t>(count);
    }
    return units;
}

colour_set colours_of(const gbc_palette& palette) {
    colour_set set;
    std::array<gbc_colour, 4> sorted{};
    std::copy(palette.entries.begin() + palette.first,
              palette.entries.begin() + palette.first + palette.count, sorted.begin());
    for (std::size_t i = 1; i < palette.count; ++i) { // at most four: in order by insertion
        for (std::size_t j = i; j > 0 && sorted[j] < sorted[j - 1]; --j) {
            std::swap(sorted[j], sorted[j - 1]);
        }
    }
    const auto end = std::unique(sorted.begin(), sorted.begin() + palette.count);
    set.count = static_cast<std::uint8_t>(end - sorted.begin());
    std::copy(sorted.begin(), end, set.colours.begin());
    return set;
}

gbc_palette completed(const gbc_palette& palette, const colour_set& colours) {
    const colour_set own = colours_of(palette);
    colour_set more;
    const auto end = std::set_difference(colours.colours.begin(),
                                         colours.colours.begin() + colours.count,
                                         own.colours.begin(), own.colours.begin() + own.count,
                                         more.colours.begin());
    more.count = static_cast<std::uint8_t>(end - more.colours.begin());
    // The entries past the palette's own, brightest first.
    const auto first = static_cast<std::uint8_t>(palette.first + palette.count);
    const gbc_palette added = palette_of(more, 0);
    gbc_palette whole = palette;
    for (std::uint8_t e = 0; e < more.count && first + e < 4; ++e) {
        whole.entries[first + e] = added.entries[e];
        ++whole.count;
    }
    return whole;
}

std::vector<gbc_palette> given_palettes(std::span<const gbc_colour> colours, std::uint8_t first) {
    std::vector<gbc_palette> palettes;
    for (std::size_t at = 0; at + 4 <= colours.size(); at += 4) {
        gbc_palette p;
        std::copy(colours.begin() + static_cast<std::ptrdiff_t>(at),
                  colours.begin() + static_cast<std::ptrdiff_t>(at + 4), p.entries.begin());
        p.first = first;
        p.count = static_cast<std::uint8_t>(4 - first);
        p.given = true;
        palettes.push_back(p);
    }
    return palettes;
}

colour_plan plan_colours(const grey_image& image, const unit_colours& units,
                         std::span<const gbc_palette> there, std::span<const colour_set> groups,
                         std::uint8_t first, bool fewest_tiles, bool flips) {
    colour_plan plan;
    plan.across = units.across;
    plan.unit_height = units.unit_height;
    plan.palettes.assign(there.begin(), there.end());
    // The groups in the order the units first need them.
    std::vector<std::size_t> first_use(groups.size(), units.sets.size());
    std::vector<gbc_palette> made;
    for (const auto& g : groups) {
        made.push_back(palette_of(g, first));
    }
    // (a unit like the one before it adds nothing)
    for (std::size_t u = 0; u < units.sets.size(); ++u) {
        if (u > 0 && units.sets[u] == units.sets[u - 1]) {
            continue;
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (first_use[g] == units.sets.size() && holds(made[g], units.sets[u])) {
                first_use[g] = u;
            }
        }
    }
    std::vector<std::size_t> order(groups.size());
    for (std::size_t g = 0; g < order.size(); ++g) {
        order[g] = g;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return first_use[a] < first_use[b]; });
    for (const std::size_t g : order) {
        plan.palettes.push_back(made[g]);
    }
    // Each unit's palettes, and the first of them.
    std::vector<std::array<std::uint8_t, 8>> candidates(units.sets.size());
    std::vector<std::uint8_t> choices(units.sets.size(), 0);
    plan.unit_palette.assign(units.sets.size(), 0);
    // Units alike lie near each other: each unit's palettes are the unit's before it's where
    // their colours are.
    for (std::size_t u = 0; u < units.sets.size(); ++u) {
        if (u > 0 && units.sets[u] == units.sets[u - 1]) {
            candidates[u] = candidates[u - 1];
            choices[u] = choices[u - 1];
        } else {
            for (std::size_t p = 0; p < plan.palettes.size() && p < 8; ++p) {
                if (holds(plan.palettes[p], units.sets[u])) {
                    candidates[u][choices[u]++] = static_cast<std::uint8_t>(p);
                }
            }
        }
        plan.unit_palette[u] = candidates[u][0];
    }
    // Only a unit that several palettes hold has a choice to make.
    if (!fewest_tiles ||
        std::none_of(choices.begin(), choices.end(), [](std::uint8_t n) { return n > 1; })) {
        return plan;
    }
    // The tiles of the units with one palette; then each unit with several takes one that
    // makes it a tile already there, where one does.
    const auto tile_of = [&](std::size_t u, std::uint8_t p) {
        const tile_bytes bytes = bytes_through(image, u, units.across, plan.palettes[p]);
        return flips ? least_mirror(bytes) : bytes;
    };
    std::vector<tile_bytes> single;
    for (std::size_t u = 0; u < units.sets.size(); ++u) {
        if (choices[u] == 1) {
            single.push_back(tile_of(u, candidates[u][0]));
        }
    }
    std::sort(single.begin(), single.end());
    single.erase(std::unique(single.begin(), single.end()), single.end());
    std::set<tile_bytes> more;
    for (std::size_t u = 0; u < units.sets.size(); ++u) {
        if (choices[u] < 2) {
            continue;
        }
        std::optional<tile_bytes> chosen;
        for (std::uint8_t c = 0; c < choices[u] && !chosen; ++c) {
            const tile_bytes t = tile_of(u, candidates[u][c]);
            if (std::binary_search(single.begin(), single.end(), t) || more.contains(t)) {
                plan.unit_palette[u] = candidates[u][c];
                chosen = t;
            }
        }
        more.insert(chosen ? *chosen : tile_of(u, candidates[u][0]));
    }
    return plan;
}

void colour_by_plan(const grey_image& image, std::int32_t row, const colour_plan& plan,
                    std::span<std::uint8_t> colours) {
    const auto width = static_cast<std::size_t>(image.width);
    for (std::size_t y = 0; y < 8; ++y) {
        const auto image_row = static_cast<std::size_t>(row) + y;
        const std::size_t unit_row = image_row / static_cast<std::size_t>(plan.unit_height);
        for (std::size_t tx = 0; tx < plan.across; ++tx) {
            const gbc_palette& palette =
                plan.palettes[plan.unit_palette[unit_row * plan.across + tx]];
            const gbc_colour e1 = palette.entries[1];
            const gbc_colour e2 = palette.entries[2];
            const gbc_colour e3 = palette.entries[3];
            const gbc_colour e0 = palette.entries[0];
            // Entries past the palette's colours match no pixel of its units.
            const bool has1 = palette.first + palette.count > 1;
            const bool has2 = palette.first + palette.count > 2;
            const bool has3 = palette.first + palette.count > 3;
            static_cast<void>(e0);
            for (std::size_t x = 0; x < 8; ++x) {
                const std::size_t p = image_row * width + tx * 8 + x;
                const gbc_colour c = image.colours[p];
                const bool seen = image.alpha.empty() || image.alpha[p] != 0;
                colours[y * width + tx * 8 + x] = static_cast<std::uint8_t>(
                    seen * ((has1 && c == e1) * 1 + (has2 && c == e2) * 2 + (has3 && c == e3) * 3));
            }
        }
    }
}

std::uint64_t pixels_of_colour_zero(const grey_image& image, const colour_plan& plan) {
    std::uint64_t count = 0;
    const auto width = static_cast<std::size_t>(image.width);
    for (std::size_t p = 0; p < image.colours.size(); ++p) {
        const std::size_t unit = p / width / static_cast<std::size_t>(plan.unit_height) * plan.across +
                                 p % width / 8;
        const bool seen = image.alpha.empty() || image.alpha[p] != 0;
        count += seen && number_in(plan.palettes[plan.unit_palette[unit]], image.colours[p]) == 0;
    }
    return count;
}

std::vector<std::uint8_t> palettes_in_form(const colour_plan& plan, std::int32_t width,
                                           std::int32_t height, const tile_form& form) {
    const auto across = static_cast<std::size_t>(width) / 8;
    const auto down = static_cast<std::size_t>(height) / 8;
    std::vector<std::uint8_t> palettes;
    palettes.reserve(across * down);
    if (!form.tall_sprites) {
        for (std::size_t t = 0; t < across * down; ++t) {
            palettes.push_back(static_cast<std::uint8_t>(plan.base + plan.unit_palette[t]));
        }
        return palettes;
    }
    // For each band of 16 rows, for each column, the upper tile then the lower: one pair, one unit.
    for (std::size_t band = 0; band < down / 2; ++band) {
        for (std::size_t tx = 0; tx < across; ++tx) {
            palettes.insert(palettes.end(), 2,
                            static_cast<std::uint8_t>(plan.base + plan.unit_palette[band * across + tx]));
        }
    }
    return palettes;
}

} // namespace pindrel
