// The fewest palettes, held to a brute-force minimum written here apart from the search: on
// random small families of colour sets, and on families built so that grouping them first-fit, or
// largest first, needs more palettes than a Game Boy Color has where 8 suffice. A search out of
// steps says so, and never claims more than it proved.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "encode/encode.h"

namespace {

using pindrel::colour_set;
using family = std::vector<std::set<int>>;

colour_set set_of(const std::set<int>& colours) {
    colour_set s;
    for (const int c : colours) {
        s.colours[s.count++] = static_cast<pindrel::gbc_colour>(c);
    }
    return s;
}

std::vector<colour_set> sets_of(const family& f) {
    std::vector<colour_set> sets;
    for (const auto& s : f) {
        sets.push_back(set_of(s));
    }
    return sets;
}

// Every partition of the family into groups, each group's union within the room, the groups
// `open` there first (their colours in their union, not counted): the fewest new groups.
std::size_t brute_force(const family& f, int room, const family& open = {}) {
    std::size_t best = f.size();
    std::vector<std::set<int>> groups(open.begin(), open.end());
    const auto go = [&](auto& self, std::size_t i) -> void {
        if (groups.size() - open.size() >= best) {
            return;
        }
        if (i == f.size()) {
            best = groups.size() - open.size();
            return;
        }
        for (std::size_t k = 0; k < groups.size(); ++k) { // by index: the calls below grow it
            std::set<int> joined = groups[k];
            joined.insert(f[i].begin(), f[i].end());
            if (static_cast<int>(joined.size()) <= room) {
                std::swap(groups[k], joined);
                self(self, i + 1);
                std::swap(groups[k], joined);
            }
        }
        groups.push_back(f[i]);
        self(self, i + 1);
        groups.pop_back();
    };
    go(go, 0);
    return best;
}

// Each set in the order given, in the first palette it fits, or a new one: first-fit; sorted
// largest first, first-fit decreasing.
std::size_t first_fit(family f, int room, bool largest_first) {
    if (largest_first) {
        std::stable_sort(f.begin(), f.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    }
    std::vector<std::set<int>> palettes;
    for (const auto& s : f) {
        bool placed = false;
        for (auto& p : palettes) {
            std::set<int> joined = p;
            joined.insert(s.begin(), s.end());
            if (static_cast<int>(joined.size()) <= room) {
                p = joined;
                placed = true;
                break;
            }
        }
        if (!placed) {
            palettes.push_back(s);
        }
    }
    return palettes.size();
}

// Every set is within a palette, and every palette within the room.
void expect_holds(const family& f, const pindrel::palette_grouping& found, int room) {
    for (const auto& p : found.palettes) {
        EXPECT_LE(p.count, room);
        EXPECT_TRUE(std::is_sorted(p.colours.begin(), p.colours.begin() + p.count));
    }
    for (const auto& s : f) {
        EXPECT_TRUE(std::any_of(found.palettes.begin(), found.palettes.end(), [&](const colour_set& p) {
            return std::includes(p.colours.begin(), p.colours.begin() + p.count, s.begin(), s.end());
        }));
    }
}

// With palettes there: given ones hold what they hold, and no more; open ones (a tileset's)
// take more colours up to the room. Only new palettes count, and each open palette grows to a
// set within the room that holds its own colours.
TEST(Palettes, TheFewestBesidePalettesThere) {
    std::mt19937 random(17);
    for (int trial = 0; trial < 400; ++trial) {
        const int room = trial % 3 == 0 ? 3 : 4;
        const int colours = 4 + static_cast<int>(random() % 8);
        const auto some = [&](int most) {
            std::set<int> s;
            for (int n = 1 + static_cast<int>(random() % static_cast<unsigned>(most)); n > 0; --n) {
                s.insert(static_cast<int>(random() % static_cast<unsigned>(colours)));
            }
            return s;
        };
        family f;
        for (int k = 1 + static_cast<int>(random() % 7); k > 0; --k) {
            f.push_back(some(room));
        }
        family given;
        for (int k = static_cast<int>(random() % 2); k > 0; --k) {
            given.push_back(some(room));
        }
        family open;
        for (int k = static_cast<int>(random() % 3); k > 0; --k) {
            open.push_back(some(room - 1));
        }
        SCOPED_TRACE(trial);
        // What the given palettes hold is placed; the rest, beside the open ones.
        family left;
        for (const auto& s : f) {
            if (std::none_of(given.begin(), given.end(), [&s](const std::set<int>& g) {
                    return std::includes(g.begin(), g.end(), s.begin(), s.end());
                })) {
                left.push_back(s);
            }
        }
        const auto sets = sets_of(f);
        const auto given_sets = sets_of(given);
        const auto open_sets = sets_of(open);
        const auto found = pindrel::fewest_palettes({sets, room, given_sets, open_sets, 64});
        const std::size_t there = given.size() + open.size();
        EXPECT_EQ(found.fewest_found, there + brute_force(left, room, open));
        EXPECT_TRUE(found.proved());
        ASSERT_TRUE(found.found);
        ASSERT_EQ(found.open.size(), open.size());
        family all(given.begin(), given.end());
        for (std::size_t o = 0; o < open.size(); ++o) {
            const auto& grown = found.open[o];
            EXPECT_LE(grown.count, room);
            EXPECT_TRUE(std::includes(grown.colours.begin(), grown.colours.begin() + grown.count,
                                      open[o].begin(), open[o].end()));
            all.emplace_back(grown.colours.begin(), grown.colours.begin() + grown.count);
        }
        for (const auto& p : found.palettes) {
            all.emplace_back(p.colours.begin(), p.colours.begin() + p.count);
        }
        for (const auto& s : f) {
            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&s](const std::set<int>& p) {
                return std::includes(p.begin(), p.end(), s.begin(), s.end());
            }));
        }
    }
}

// The families where searches give up, found exactly: every pair of 8 colours in a tile (6
// palettes), of 9 (8), of 10 (9: refused, and proved so); text of 5 inks on 5 panels, each ink
// on each panel (7); 5 inks on 7 panels, a few pairs missing (8, and no fewer, which takes the
// search's steps); a tile of no colour (all see-through) with one of three.
TEST(Palettes, TheFewestWhereSearchesGiveUp) {
    const auto pairs = [](int n) {
        family f;
        for (int a = 0; a < n; ++a) {
            for (int b = a + 1; b < n; ++b) {
                f.push_back({a, b});
            }
        }
        return f;
    };
    family text;
    for (int ink = 0; ink < 5; ++ink) {
        for (int panel = 5; panel < 10; ++panel) {
            text.push_back({ink, panel});
        }
    }
    // Ink by ink, the panels it is on.
    const char* const rows[] = {".11111.", ".11111.", "1111.11", "111.111", "11..111"};
    family panels;
    for (int ink = 0; ink < 5; ++ink) {
        for (int panel = 0; panel < 7; ++panel) {
            if (rows[ink][panel] == '1') {
                panels.push_back({ink, 5 + panel});
            }
        }
    }
    const struct {
        const char* name;
        family f;
        std::size_t fewest;
    } cases[] = {
        {"pairs of 8", pairs(8), 6},    {"pairs of 9", pairs(9), 8}, {"pairs of 10", pairs(10), 9},
        {"5 inks on 5 panels", text, 7}, {"5 inks on 7 panels", panels, 8},
        {"see-through", {{}, {1, 2, 3}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = pindrel::fewest_palettes({sets_of(c.f), 4});
        EXPECT_EQ(found.fewest_found, c.fewest);
        EXPECT_TRUE(found.proved());
        EXPECT_EQ(found.found, c.fewest <= 8);
        if (found.found) {
            expect_holds(c.f, found, 4);
        }
    }
    // Without steps to search, what the counts prove: for pairs of 10, 8 (9 colours beside each,
    // 3 a palette: each colour in 3 palettes, 30 places, 4 a palette).
    const auto refused = pindrel::fewest_palettes({sets_of(pairs(10)), 4, {}, {}, 8, 1});
    EXPECT_FALSE(refused.found);
    EXPECT_EQ(refused.at_least, 8u);
}

TEST(Palettes, TheFewestOnRandomFamilies) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 600; ++trial) {
        const int room = trial % 3 == 0 ? 3 : 4;
        const int colours = 4 + static_cast<int>(random() % 9);
        family f;
        for (int k = 1 + static_cast<int>(random() % 8); k > 0; --k) {
            std::set<int> s;
            for (int n = 1 + static_cast<int>(random() % static_cast<unsigned>(room)); n > 0; --n) {
                s.insert(static_cast<int>(random() % static_cast<unsigned>(colours)));
            }
            f.push_back(s);
        }
        SCOPED_TRACE(trial);
        const auto found = pindrel::fewest_palettes({sets_of(f), room});
        const std::size_t fewest = brute_force(f, room);
        EXPECT_EQ(found.fewest_found, fewest);
        EXPECT_TRUE(found.proved());
        if (fewest <= 8) {
            ASSERT_TRUE(found.found);
            EXPECT_EQ(found.palettes.size(), fewest);
            expect_holds(f, found, room);
        }
    }
}

// Four sets that fit two palettes, {0,1,3,4} and {0,1,2,5}, but first-fit and largest-first
// both need three; four of them apart need 8 palettes, and those groupings 12.
TEST(Palettes, WhereFirstFitNeedsMoreThanThereAre) {
    const family gadget = {{0, 1, 4}, {0, 1, 5}, {0, 3, 4}, {1, 2, 5}};
    ASSERT_EQ(brute_force(gadget, 4), 2u);
    family four;
    for (int copy = 0; copy < 4; ++copy) {
        for (const auto& s : gadget) {
            std::set<int> moved;
            for (const int c : s) {
                moved.insert(c + 10 * copy);
            }
            four.push_back(moved);
        }
    }
    // A palette holds sets of one copy alone (two copies' sets are 6 colours), so 4 x 2.
    EXPECT_EQ(first_fit(four, 4, false), 12u);
    EXPECT_EQ(first_fit(four, 4, true), 12u);
    const auto found = pindrel::fewest_palettes({sets_of(four), 4});
    ASSERT_TRUE(found.found && found.proved());
    EXPECT_EQ(found.palettes.size(), 8u);
    expect_holds(four, found, 4);
}

// Subsets go where their sets go; a full palette's set shares it with none but them.
TEST(Palettes, SubsetsAndFullSets) {
    const family f = {{1}, {1, 2}, {1, 2, 3, 4}, {5, 6, 7, 8}, {5}, {9}, {2, 3}};
    const auto found = pindrel::fewest_palettes({sets_of(f), 4});
    ASSERT_TRUE(found.found && found.proved());
    EXPECT_EQ(found.palettes.size(), 3u);
    expect_holds(f, found, 4);
    EXPECT_EQ(pindrel::maximal_sets(sets_of(f)).size(), 3u) << "{1,2,3,4}, {5,6,7,8}, {9}";
}

// Out of steps, the search keeps the best grouping it found, and never claims more than it
// proved.
TEST(Palettes, ASearchOutOfStepsSaysSo) {
    std::mt19937 random(11);
    family f;
    for (int k = 0; k < 40; ++k) {
        std::set<int> s;
        while (s.size() < static_cast<std::size_t>(2 + k % 2)) {
            s.insert(static_cast<int>(random() % 30));
        }
        f.push_back(s);
    }
    const auto sets = sets_of(f);
    const auto cut_short = pindrel::fewest_palettes({sets, 4, {}, {}, 64, 50});
    EXPECT_FALSE(cut_short.proved());
    const auto whole = pindrel::fewest_palettes({sets, 4, {}, {}, 64});
    EXPECT_LE(cut_short.at_least, whole.fewest_found);
    EXPECT_GE(cut_short.fewest_found, whole.fewest_found);
    EXPECT_GE(cut_short.at_least, 8u) << "30 colours need 8 palettes of 4 at least";
}

} // namespace
