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

// Every partition of the family into groups, each group's union within the room: the fewest.
std::size_t brute_force(const family& f, int room) {
    std::size_t best = f.size();
    std::vector<std::set<int>> groups;
    const auto go = [&](auto& self, std::size_t i) -> void {
        if (groups.size() >= best) {
            return;
        }
        if (i == f.size()) {
            best = groups.size();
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
