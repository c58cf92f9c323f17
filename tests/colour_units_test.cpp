// Each unit's colours, read in one pass from samples laid out as the decoder gives them (RGB,
// RGBA, 16-bit RGB and 16-bit grey), held to a model written here that reads each pixel's
// colour apart: the units' sets, the first crowded unit and its count, every tile's bytes
// through the palettes planned for it, the pixels coloured 0, and each colour's first pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "encode/encode.h"

namespace {

using pindrel::gbc_colour;

// A picture's samples in one layout, and each pixel's colour and alpha as the model sees them.
struct samples {
    std::string layout;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes; // exactly the pixels' samples: nothing after the last
    std::size_t stride = 0;
    std::size_t step = 1;
    std::vector<gbc_colour> colours;
    std::vector<std::uint8_t> alpha; // empty: opaque
};

// 8-bit channels of a 15-bit colour, each with low bits that the colour does not keep.
std::array<std::uint8_t, 3> channels_of(gbc_colour c, std::mt19937& random) {
    std::array<std::uint8_t, 3> out{};
    for (int k = 0; k < 3; ++k) {
        out[static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>((c >> (5 * k) & 31) << 3 | random() % 8);
    }
    return out;
}

// A picture of units of at most `most` colours each out of a few, in the layout, some pixels
// see-through where `see_through`; grey layouts take greys only.
samples picture(const std::string& layout, int width, int height, int unit_height, int most,
                bool see_through, std::mt19937& random) {
    samples s;
    s.layout = layout;
    s.width = width;
    s.height = height;
    const bool grey = layout == "grey16";
    std::vector<gbc_colour> inks;
    for (int k = 0; k < 12; ++k) {
        const auto level = static_cast<gbc_colour>(random() % 32);
        inks.push_back(grey ? static_cast<gbc_colour>(level | level << 5 | level << 10)
                            : static_cast<gbc_colour>(random() % 32768));
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    s.colours.resize(count);
    if (see_through) {
        s.alpha.resize(count);
    }
    const int across = width / 8;
    std::map<int, std::vector<gbc_colour>> unit_inks;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int unit = y / unit_height * across + x / 8;
            auto& own = unit_inks[unit];
            if (own.empty()) {
                for (int k = 0; k < most; ++k) {
                    own.push_back(inks[random() % inks.size()]);
                }
            }
            const auto p = static_cast<std::size_t>(y * width + x);
            s.colours[p] = own[random() % own.size()];
            if (see_through && random() % 4 == 0) {
                // See-through, and of a colour of its own: never one of the unit's.
                s.alpha[p] = 0;
                s.colours[p] = static_cast<gbc_colour>(random() % 32768);
            } else if (see_through) {
                s.alpha[p] = 255;
            }
        }
    }
    for (std::size_t p = 0; p < count; ++p) {
        const auto rgb = channels_of(s.colours[p], random);
        if (layout == "rgb" || layout == "rgba") {
            s.bytes.insert(s.bytes.end(), rgb.begin(), rgb.end());
            if (layout == "rgba") {
                s.bytes.push_back(see_through ? s.alpha[p] : 255);
            }
        } else if (layout == "rgb16") {
            for (const std::uint8_t v : rgb) {
                s.bytes.push_back(v); // the high byte first
                s.bytes.push_back(static_cast<std::uint8_t>(random()));
            }
        } else { // grey16
            s.bytes.push_back(rgb[0]);
            s.bytes.push_back(static_cast<std::uint8_t>(random()));
        }
    }
    s.stride = layout == "rgb" ? 3 : layout == "rgba" ? 4 : layout == "rgb16" ? 6 : 2;
    s.step = layout == "rgb16" ? 2 : layout == "grey16" ? 0 : 1;
    return s;
}

pindrel::grey_image image_of(const samples& s) {
    return {s.width, s.height, {}, s.alpha, {s.bytes.data(), s.stride, s.step}};
}

bool seen(const samples& s, std::size_t p) {
    return s.alpha.empty() || s.alpha[p] != 0;
}

// The model: each unit's colours, in reading order of units.
std::vector<std::set<gbc_colour>> model_units(const samples& s, int unit_height) {
    const int across = s.width / 8;
    std::vector<std::set<gbc_colour>> units(static_cast<std::size_t>(across * (s.height / unit_height)));
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const auto p = static_cast<std::size_t>(y * s.width + x);
            if (seen(s, p)) {
                units[static_cast<std::size_t>(y / unit_height * across + x / 8)].insert(s.colours[p]);
            }
        }
    }
    return units;
}

TEST(ColourUnits, EveryLayoutReadsAsTheModelDoes) {
    std::mt19937 random(11);
    for (const std::string layout : {"rgb", "rgba", "rgb16", "grey16"}) {
        for (const int unit_height : {8, 16}) {
            for (const bool see_through : {false, true}) {
                if (see_through && layout != "rgba") {
                    continue; // only RGBA carries alpha
                }
                for (int trial = 0; trial < 6; ++trial) {
                    SCOPED_TRACE(layout + " " + std::to_string(unit_height) + (see_through ? " alpha " : " ") +
                                 std::to_string(trial));
                    const int room = see_through ? 3 : 4;
                    const samples s = picture(layout, 8 * (1 + trial), unit_height * (1 + trial % 3),
                                              unit_height, 1 + trial % room, see_through, random);
                    const auto image = image_of(s);
                    auto units = pindrel::colours_of_units(image, unit_height, room);
                    ASSERT_FALSE(units.crowded);
                    const auto model = model_units(s, unit_height);
                    ASSERT_EQ(units.sets.size(), model.size());
                    for (std::size_t u = 0; u < model.size(); ++u) {
                        const std::vector<gbc_colour> own(model[u].begin(), model[u].end());
                        const std::vector<gbc_colour> read(units.sets[u].colours.begin(),
                                                           units.sets[u].colours.begin() + units.sets[u].count);
                        EXPECT_EQ(read, own) << "unit " << u;
                    }
                    // Each colour's first pixel.
                    std::vector<gbc_colour> wanted;
                    std::map<gbc_colour, std::size_t> first;
                    for (std::size_t p = 0; p < s.colours.size(); ++p) {
                        if (seen(s, p) && !first.contains(s.colours[p])) {
                            first[s.colours[p]] = p;
                            wanted.push_back(s.colours[p]);
                        }
                    }
                    wanted.push_back(static_cast<gbc_colour>(0x7FFF)); // most likely in none
                    const auto firsts = pindrel::first_pixels(image, units, wanted);
                    for (std::size_t k = 0; k < wanted.size(); ++k) {
                        const auto expected = first.contains(wanted[k]) ? std::optional(first[wanted[k]]) : std::nullopt;
                        EXPECT_EQ(firsts[k], expected) << "colour " << wanted[k];
                    }
                    // Every tile through the palettes planned: each seen pixel its colour's entry.
                    const auto groups = pindrel::maximal_sets(units.sets);
                    const auto plan = pindrel::plan_colours(std::move(units), {}, groups,
                                                            static_cast<std::uint8_t>(see_through ? 1 : 0),
                                                            false, false);
                    std::uint64_t zeros = 0;
                    std::vector<std::uint8_t> row(static_cast<std::size_t>(s.width / 8 * 16));
                    for (int ty = 0; ty < s.height / 8; ++ty) {
                        pindrel::colour_by_plan(plan, static_cast<std::size_t>(ty), row);
                        for (int x = 0; x < s.width; ++x) {
                            for (int y = 0; y < 8; ++y) {
                                const auto p = static_cast<std::size_t>((ty * 8 + y) * s.width + x);
                                const auto unit = static_cast<std::size_t>((ty * 8 + y) / unit_height * (s.width / 8) + x / 8);
                                const auto& palette = plan.palettes[plan.unit_palette[unit]];
                                int expected = 0;
                                for (int e = palette.first; e < palette.first + palette.count; ++e) {
                                    if (seen(s, p) && palette.entries[static_cast<std::size_t>(e)] == s.colours[p]) {
                                        expected = e;
                                    }
                                }
                                zeros += seen(s, p) && expected == 0;
                                const std::size_t at = static_cast<std::size_t>(x / 8 * 16 + 2 * y);
                                const int bit = 7 - x % 8;
                                const int number = (row[at] >> bit & 1) | (row[at + 1] >> bit & 1) << 1;
                                ASSERT_EQ(number, expected) << "pixel " << x << "," << ty * 8 + y;
                            }
                        }
                    }
                    EXPECT_EQ(pindrel::pixels_of_colour_zero(plan), zeros);
                }
            }
        }
    }
}

// The first unit of more colours than the room, in reading order, and how many it holds; a
// see-through pixel's colour is none of them.
TEST(ColourUnits, TheFirstCrowdedUnit) {
    std::mt19937 random(12);
    for (const std::string layout : {"rgb", "rgba", "rgb16"}) {
        for (const int unit_height : {8, 16}) {
            for (int trial = 0; trial < 8; ++trial) {
                SCOPED_TRACE(layout + " " + std::to_string(unit_height) + " " + std::to_string(trial));
                const bool see_through = layout == "rgba" && trial % 2 == 1;
                const int room = see_through ? 3 : 4;
                // Units of up to 8 colours: some crowded, most likely.
                const samples s = picture(layout, 32, 2 * unit_height, unit_height, 1 + trial % 8,
                                          see_through, random);
                const auto units = pindrel::colours_of_units(image_of(s), unit_height, room);
                const auto model = model_units(s, unit_height);
                std::optional<std::size_t> crowded;
                for (std::size_t u = 0; u < model.size() && !crowded; ++u) {
                    if (model[u].size() > static_cast<std::size_t>(room)) {
                        crowded = u;
                    }
                }
                EXPECT_EQ(units.crowded, crowded);
                if (crowded) {
                    EXPECT_EQ(units.crowded_count, static_cast<int>(model[*crowded].size()));
                    EXPECT_TRUE(units.sets.empty());
                }
            }
        }
    }
}

} // namespace
