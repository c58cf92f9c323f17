// The fewest palettes that hold every tile's colours: bin packing in which the items share what
// they hold (the pagination problem), solved exactly by branch and bound within a count of
// steps that no input can raise, so that no picture makes it slow: a search that runs out of
// them says so, with the least it has proved.
#include <algorithm>

#include "encode/encode.h"

namespace pindrel {

namespace {

// Past this many sets that are no other's subset, no search is tried: a palette holds at most
// 6 of them (the most subsets of 4 colours none of which holds another: Sperner's bound), so
// such a picture needs far more palettes than a Game Boy Color has, and the least it needs is
// told from its counts alone.
constexpr std::size_t most_sets_searched = 256;
// Past this many distinct sets, not even the subsets are sought: the least is told from the
// colours alone.
constexpr std::size_t most_sets_sorted = 4096;

// The most sets of a palette's colours of which none holds another: of 4, the 6 pairs; of 3,
// the 3 pairs (or the 3 single colours).
std::size_t most_apart(int room) {
    return room == 4 ? 6 : 3;
}

// A set as one number, its colours' 15 bits each then its count: sorted as numbers, sets alike
// fall together, at an integer's cost.
std::uint64_t packed(const colour_set& s) {
    std::uint64_t key = 0;
    for (std::size_t c = 0; c < 4; ++c) {
        key = key << 15 | s.colours[c];
    }
    return key << 3 | s.count;
}

colour_set unpacked(std::uint64_t key) {
    colour_set s;
    s.count = static_cast<std::uint8_t>(key & 7);
    key >>= 3;
    for (std::size_t c = 4; c-- > 0;) {
        s.colours[c] = static_cast<gbc_colour>(key & 0x7FFF);
        key >>= 15;
    }
    return s;
}

// A set of colours by their numbers among all the sets' colours, sorted.
struct numbered_set {
    std::array<std::uint32_t, 4> colours{};
    int count = 0;
};

// The union of two sets, when it holds at most `room` colours.
bool join(const numbered_set& a, const numbered_set& b, int room, numbered_set& out) {
    std::array<std::uint32_t, 8> both{};
    const auto end = std::set_union(a.colours.begin(), a.colours.begin() + a.count,
                                    b.colours.begin(), b.colours.begin() + b.count, both.begin());
    const auto size = static_cast<int>(end - both.begin());
    if (size > room) {
        return false;
    }
    std::copy(both.begin(), end, out.colours.begin());
    out.count = size;
    return true;
}

bool same(const numbered_set& a, const numbered_set& b) {
    return a.count == b.count &&
           std::equal(a.colours.begin(), a.colours.begin() + a.count, b.colours.begin());
}

// Places the items (sets of fewer colours than a palette holds, each no other's subset, largest
// first) in as few palettes as any grouping can, counting its steps.
class search {
  public:
    search(std::vector<numbered_set> items, std::size_t colours, int room, std::uint64_t steps)
        : items_(std::move(items)), room_(room), steps_left_(steps), in_open_(colours, 0),
          seen_(colours, 0) {}

    bool out_of_steps() const { return steps_left_ == 0; }

    // Largest first, each where it adds the fewest colours (the first such), or alone.
    std::vector<std::size_t> best_fit() {
        std::vector<numbered_set> open;
        std::vector<std::size_t> placement;
        for (const auto& item : items_) {
            std::size_t at = open.size();
            int least = room_ + 1;
            for (std::size_t p = 0; p < open.size(); ++p) {
                numbered_set together;
                if (join(open[p], item, room_, together) && together.count - open[p].count < least) {
                    least = together.count - open[p].count;
                    at = p;
                }
            }
            spend(open.size() + 1);
            if (at == open.size()) {
                open.push_back(item);
            } else {
                join(open[at], item, room_, open[at]);
            }
            placement.push_back(at);
        }
        return placement;
    }

    // A bound no grouping beats: the colours over a palette's room, and items that no two of
    // can share a palette (a clique of the sets that do not fit together, found greedily).
    std::size_t lower_bound(std::size_t colours) {
        const auto room = static_cast<std::size_t>(room_);
        std::size_t bound = (colours + room - 1) / room;
        std::vector<std::size_t> clique;
        for (std::size_t i = 0; i < items_.size() && !out_of_steps(); ++i) {
            const bool apart = std::all_of(clique.begin(), clique.end(), [&](std::size_t j) {
                numbered_set together;
                return !join(items_[i], items_[j], room_, together);
            });
            spend(clique.size() + 1);
            if (apart) {
                clique.push_back(i);
            }
        }
        return std::max(bound, clique.size());
    }

    // Searches for a grouping of fewer palettes than `placement` makes (`count` of them),
    // replacing it with each one found; false when the steps ran out first.
    bool improve(std::vector<std::size_t>& placement, std::size_t& count, std::size_t floor) {
        best_ = count;
        floor_ = floor;
        best_placement_ = placement;
        placement_.assign(items_.size(), 0);
        const bool finished = place(0);
        count = best_;
        placement = best_placement_;
        return finished;
    }

  private:
    void spend(std::uint64_t steps) {
        steps_left_ = steps_left_ > steps ? steps_left_ - steps : 0;
    }

    void mark(const numbered_set& s, int change) {
        for (int c = 0; c < s.count; ++c) {
            in_open_[s.colours[static_cast<std::size_t>(c)]] += change;
        }
    }

    // The palettes open, and enough more for the colours of the items from `next` on that no
    // open palette holds, beyond the room left in the open ones.
    std::size_t bound(std::size_t next) {
        ++stamp_;
        std::size_t fresh = 0;
        for (std::size_t i = next; i < items_.size(); ++i) {
            for (int c = 0; c < items_[i].count; ++c) {
                const auto colour = items_[i].colours[static_cast<std::size_t>(c)];
                if (in_open_[colour] == 0 && seen_[colour] != stamp_) {
                    seen_[colour] = stamp_;
                    ++fresh;
                }
            }
        }
        spend(items_.size() - next + open_.size() + 1);
        std::size_t room_left = 0;
        for (const auto& p : open_) {
            room_left += static_cast<std::size_t>(room_ - p.count);
        }
        const auto room = static_cast<std::size_t>(room_);
        const std::size_t beyond = fresh > room_left ? fresh - room_left : 0;
        return open_.size() + (beyond + room - 1) / room;
    }

    // Places the items from `next` on: in each open palette it fits (one of those alike), or in
    // a palette of its own. False when the steps ran out; true, too, once a grouping of the
    // least that can be has been found.
    bool place(std::size_t next) {
        if (out_of_steps()) {
            return false;
        }
        if (best_ <= floor_) {
            return true;
        }
        if (next == items_.size()) {
            best_ = open_.size();
            best_placement_ = placement_;
            return true;
        }
        if (bound(next) >= best_) {
            return true;
        }
        const numbered_set item = items_[next];
        for (std::size_t p = 0; p < open_.size(); ++p) {
            numbered_set together;
            bool alike_before = false;
            for (std::size_t q = 0; q < p && !alike_before; ++q) {
                alike_before = same(open_[q], open_[p]);
            }
            spend(p + 1);
            if (alike_before || !join(open_[p], item, room_, together)) {
                continue;
            }
            const numbered_set before = open_[p];
            mark(before, -1);
            open_[p] = together;
            mark(together, +1);
            placement_[next] = p;
            const bool went_on = place(next + 1);
            mark(together, -1);
            open_[p] = before;
            mark(before, +1);
            if (!went_on) {
                return false;
            }
        }
        if (open_.size() + 1 < best_) {
            open_.push_back(item);
            mark(item, +1);
            placement_[next] = open_.size() - 1;
            const bool went_on = place(next + 1);
            mark(item, -1);
            open_.pop_back();
            if (!went_on) {
                return false;
            }
        }
        return true;
    }

    std::vector<numbered_set> items_;
    int room_;
    std::uint64_t steps_left_;
    std::vector<int> in_open_;      // how many open palettes hold each colour
    std::vector<std::uint32_t> seen_; // the bound's marks, by `stamp_`
    std::uint32_t stamp_ = 0;
    std::vector<numbered_set> open_;
    std::vector<std::size_t> placement_;
    std::vector<std::size_t> best_placement_;
    std::size_t best_ = 0;
    std::size_t floor_ = 0;
};

} // namespace

std::vector<colour_set> maximal_sets(std::span<const colour_set> sets) {
    std::vector<std::uint64_t> keys;
    keys.reserve(sets.size());
    for (const auto& s : sets) {
        keys.push_back(packed(s));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<colour_set> distinct;
    distinct.reserve(keys.size());
    for (const auto key : keys) {
        distinct.push_back(unpacked(key));
    }
    std::sort(distinct.begin(), distinct.end());
    if (distinct.size() > most_sets_sorted) {
        return distinct;
    }
    // Every proper subset of every set, sorted: a set among them is covered by another.
    std::vector<colour_set> covered;
    for (const auto& s : distinct) {
        for (unsigned mask = 1; mask + 1 < (1u << s.count); ++mask) {
            colour_set part;
            for (int i = 0; i < s.count; ++i) {
                if (mask >> i & 1) {
                    part.colours[part.count++] = s.colours[static_cast<std::size_t>(i)];
                }
            }
            covered.push_back(part);
        }
    }
    std::sort(covered.begin(), covered.end());
    std::vector<colour_set> kept;
    for (const auto& s : distinct) {
        if (!std::binary_search(covered.begin(), covered.end(), s)) {
            kept.push_back(s);
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const colour_set& a, const colour_set& b) { return a.count > b.count; });
    return kept;
}

palette_grouping fewest_palettes(std::span<const colour_set> sets, int room,
                                 std::uint64_t steps) {
    palette_grouping found;
    const std::vector<colour_set> items = maximal_sets(sets);
    std::vector<gbc_colour> all;
    for (const auto& s : items) {
        all.insert(all.end(), s.colours.begin(), s.colours.begin() + s.count);
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    const auto over = [](std::size_t count, std::size_t each) { return (count + each - 1) / each; };
    if (items.size() > most_sets_searched) {
        found.finished = false;
        found.at_least = std::max(over(all.size(), static_cast<std::size_t>(room)),
                                  items.size() > most_sets_sorted
                                      ? 0 // not known to be maximal: the colours alone
                                      : over(items.size(), most_apart(room)));
        return found;
    }
    // A full set shares its palette with none but its subsets, which are gone: one palette
    // each. The rest are searched.
    std::vector<numbered_set> rest;
    std::vector<colour_set> rest_sets;
    std::vector<gbc_colour> rest_colours;
    for (const auto& s : items) {
        if (s.count == room) {
            found.palettes.push_back(s);
        } else {
            rest_sets.push_back(s);
            rest_colours.insert(rest_colours.end(), s.colours.begin(), s.colours.begin() + s.count);
        }
    }
    std::sort(rest_colours.begin(), rest_colours.end());
    rest_colours.erase(std::unique(rest_colours.begin(), rest_colours.end()), rest_colours.end());
    for (const auto& s : rest_sets) {
        numbered_set n;
        for (int c = 0; c < s.count; ++c) {
            n.colours[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(
                std::lower_bound(rest_colours.begin(), rest_colours.end(),
                                 s.colours[static_cast<std::size_t>(c)]) -
                rest_colours.begin());
        }
        n.count = s.count;
        rest.push_back(n);
    }
    search groups(rest, rest_colours.size(), room, steps);
    std::vector<std::size_t> placement = groups.best_fit();
    std::size_t count = rest.empty() ? 0 : *std::max_element(placement.begin(), placement.end()) + 1;
    const std::size_t floor = groups.lower_bound(rest_colours.size());
    found.finished = count <= floor || groups.improve(placement, count, floor);
    found.at_least = found.palettes.size() + floor;
    if (!found.finished) {
        found.palettes.clear();
        return found;
    }
    // Each palette: the union of the sets placed in it.
    std::vector<colour_set> grouped(count);
    for (std::size_t i = 0; i < rest_sets.size(); ++i) {
        colour_set& into = grouped[placement[i]];
        std::array<gbc_colour, 8> both{};
        const auto end = std::set_union(into.colours.begin(), into.colours.begin() + into.count,
                                        rest_sets[i].colours.begin(),
                                        rest_sets[i].colours.begin() + rest_sets[i].count,
                                        both.begin());
        into.count = static_cast<std::uint8_t>(end - both.begin());
        std::copy(both.begin(), end, into.colours.begin());
    }
    found.palettes.insert(found.palettes.end(), grouped.begin(), grouped.end());
    return found;
}

} // namespace pindrel
