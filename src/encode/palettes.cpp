// The fewest palettes that hold every tile's colours: bin packing in which the items share what
// they hold (the pagination problem). Solved exactly as a cover: each tile's set of colours must
// lie within one palette, and a palette is best taken as large as the sets it can hold allow, so
// the search chooses whole palettes, one for the set with the fewest choices, among the largest
// unions of sets that contain it. It is bounded below by the colours each palette can hold beside
// each colour, by sets no two of which share a palette, and by the most sets one palette holds;
// colours that the sets left cannot tell apart are tried in one order only. It runs within a
// count of steps that no input can raise, keeping the best grouping it has found (a greedy one
// first) and the least it has proved, so that no picture makes it slow and none is refused that
// a grouping it found fits.
#include <algorithm>
#include <bit>
#include <optional>
#include <unordered_set>

#include "encode/encode.h"

namespace pindrel {

namespace {

// Past this many distinct sets, not even the subsets are sought: no 8 palettes hold them (a
// palette holds the 15 non-empty sets of its 4 colours at most), and the least needed is told
// from the counts alone.
constexpr std::size_t most_sets_sorted = 4096;

// The most sets of a palette's colours of which none holds another: of 4, the 6 pairs; of 3,
// the 3 pairs (or the 3 single colours): Sperner's bound.
std::size_t most_apart(int room) {
    return room == 4 ? 6 : 3;
}

std::size_t over(std::size_t count, std::size_t each) {
    return (count + each - 1) / each;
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

bool within(const colour_set& set, const colour_set& palette) {
    return std::includes(palette.colours.begin(), palette.colours.begin() + palette.count,
                         set.colours.begin(), set.colours.begin() + set.count);
}

// Colours, and sets of sets, as bits: at most 64 colours and 64 sets are searched (no more fit
// 8 palettes).
using bits = std::uint64_t;
constexpr bits bit(std::size_t i) {
    return bits{1} << i;
}
int count_of(bits b) {
    return std::popcount(b);
}
std::size_t lowest(bits b) {
    return static_cast<std::size_t>(std::countr_zero(b));
}
// The bits past bit i.
constexpr bits above(std::size_t i) {
    return i >= 63 ? 0 : ~(bit(i + 1) - 1);
}

// The search, over colours numbered from 0 and sets as bits of those numbers.
class cover_search {
  public:
    cover_search(std::vector<bits> items, std::vector<bits> open, int room, std::uint64_t steps)
        : items_(std::move(items)), open_base_(std::move(open)), room_(room), steps_left_(steps) {
        const std::size_t n = items_.size();
        fits_with_.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                if (count_of(items_[i] | items_[j]) <= room_) {
                    fits_with_[i] |= bit(j);
                }
            }
            for (bits c = items_[i]; c != 0; c &= c - 1) {
                holding_[lowest(c)] |= bit(i);
            }
        }
        all_ = n == 64 ? ~bits{0} : bit(n) - 1;
        most_held_ = most_held();
    }

    bool out_of_steps() const { return steps_left_ == 0; }

    // Palettes beside the open ones, at the least, that hold the sets: a bound no grouping beats.
    std::size_t lower_bound() { return need(all_, open_base_.size()); }

    // A grouping made greedily: for each set with the fewest choices, the palette that holds
    // the most sets left. The new palettes, and each open palette as completed.
    struct grouping {
        std::vector<bits> added; // new palettes
        std::vector<bits> open;  // the open palettes' colours
    };
    grouping greedy() {
        grouping g{{}, open_base_};
        std::vector<char> done(open_base_.size(), 0);
        bits left = all_;
        for (std::size_t o = 0; o < g.open.size(); ++o) {
            left &= ~held_by(g.open[o], left);
        }
        while (left != 0) {
            const std::size_t item = chosen_item(left);
            const auto options = candidates(item, left, done, g.open, nullptr);
            const auto& best = options.front(); // the most sets held come first
            if (best.open < open_base_.size()) {
                g.open[best.open] = best.colours;
                done[best.open] = 1;
            } else {
                g.added.push_back(best.colours);
            }
            left &= ~held_by(best.colours, left);
        }
        return g;
    }

    // A grouping of at most `extra` new palettes, where there is one; none where there is none,
    // or where the steps ran out first (out_of_steps says which), or the `most` of them given.
    std::optional<grouping> within(std::size_t extra, std::uint64_t most = UINT64_MAX) {
        const std::uint64_t kept = steps_left_ > most ? steps_left_ - most : 0;
        steps_left_ -= kept;
        extra_ = extra;
        grouping g{{}, open_base_};
        std::vector<char> done(open_base_.size(), 0);
        const bool placed = place(all_, done, g);
        stopped_ = out_of_steps();
        steps_left_ += kept;
        if (placed) {
            return g;
        }
        return std::nullopt;
    }
    // Whether the last search stopped for its steps.
    bool stopped() const { return stopped_; }

  private:
    struct candidate {
        bits colours;
        bits held;             // the sets left it holds
        std::size_t open = 0;  // the open palette it completes, or open_base_.size() for a new one
    };

    void spend(std::uint64_t steps) {
        steps_left_ = steps_left_ > steps ? steps_left_ - steps : 0;
    }

    // The sets of `left` that lie within `colours`.
    bits held_by(bits colours, bits left) const {
        bits held = 0;
        for (bits b = left; b != 0; b &= b - 1) {
            const std::size_t i = lowest(b);
            if ((items_[i] & ~colours) == 0) {
                held |= bit(i);
            }
        }
        return held;
    }

    // The most sets one palette can hold, of all: as many as its unions of sets hold, or
    // Sperner's bound where there are too many unions to look at.
    int most_held() {
        int most = 0;
        std::uint64_t looked = 0;
        const auto grow = [&](const auto& self, bits colours, std::size_t from) -> bool {
            if (++looked > 200'000) {
                return false;
            }
            most = std::max(most, count_of(held_by(colours, all_)));
            for (std::size_t j = from; j < items_.size(); ++j) {
                if ((items_[j] & ~colours) != 0 && count_of(colours | items_[j]) <= room_ &&
                    !self(self, colours | items_[j], j + 1)) {
                    return false;
                }
            }
            return true;
        };
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!grow(grow, items_[i], i + 1)) {
                spend(looked);
                return static_cast<int>(most_apart(room_));
            }
        }
        spend(looked);
        return std::max(most, 1);
    }

    // Palettes, at the least, that hold the sets `left`: no more than the palettes' colour
    // places (each colour in as many palettes as its neighbours in the sets need, `room` - 1 a
    // palette), than sets no two of which share a palette, and than the sets over the most one
    // palette holds. `open` of them may be open palettes, which count apart.
    std::size_t need(bits left, std::size_t open) {
        if (left == 0) {
            return 0;
        }
        bits colours = 0;
        for (bits b = left; b != 0; b &= b - 1) {
            colours |= items_[lowest(b)];
        }
        std::size_t places = 0;
        for (bits c = colours; c != 0; c &= c - 1) {
            const std::size_t colour = lowest(c);
            bits beside = 0;
            for (bits b = left & holding_[colour]; b != 0; b &= b - 1) {
                beside |= items_[lowest(b)];
            }
            const auto others = static_cast<std::size_t>(count_of(beside & ~bit(colour)));
            places += std::max<std::size_t>(1, over(others, static_cast<std::size_t>(room_ - 1)));
        }
        std::size_t apart = 0;
        for (bits b = left; b != 0; b &= ~fits_with_[lowest(b)]) {
            ++apart;
        }
        const std::size_t held = over(static_cast<std::size_t>(count_of(left)),
                                      static_cast<std::size_t>(most_held_));
        spend(static_cast<std::uint64_t>(count_of(left)) * 4 + apart);
        const std::size_t palettes =
            std::max({over(places, static_cast<std::size_t>(room_)), apart, held});
        return palettes > open ? palettes - open : 0;
    }

    // The set to place next: the largest, then the one the fewest others can share a palette
    // with.
    std::size_t chosen_item(bits left) const {
        std::size_t best = lowest(left);
        int best_size = -1;
        int best_fits = 65;
        for (bits b = left; b != 0; b &= b - 1) {
            const std::size_t i = lowest(b);
            const int size = count_of(items_[i]);
            const int fits = count_of(fits_with_[i] & left);
            if (size > best_size || (size == best_size && fits < best_fits)) {
                best = i;
                best_size = size;
                best_fits = fits;
            }
        }
        return best;
    }

    // Colours that the sets left cannot tell apart, none of `fixed`: each colour's first such,
    // by number (itself where there is none). Two are alike where swapping them makes of every
    // set left a set left.
    std::array<std::uint8_t, 64> alike(bits left, bits fixed) {
        std::array<std::uint8_t, 64> first{};
        std::vector<bits> sets;
        bits colours = 0;
        for (bits b = left; b != 0; b &= b - 1) {
            sets.push_back(items_[lowest(b)]);
            colours |= items_[lowest(b)];
        }
        std::sort(sets.begin(), sets.end());
        const auto is_set = [&sets](bits s) { return std::binary_search(sets.begin(), sets.end(), s); };
        bits free = colours & ~fixed;
        for (std::size_t c = 0; c < 64; ++c) {
            first[c] = static_cast<std::uint8_t>(c);
        }
        for (bits a_bits = free; a_bits != 0; a_bits &= a_bits - 1) {
            const std::size_t a = lowest(a_bits);
            if (first[a] != a) {
                continue;
            }
            const int degree = count_of(holding_[a] & left);
            for (bits b_bits = a_bits & (a_bits - 1); b_bits != 0; b_bits &= b_bits - 1) {
                const std::size_t b = lowest(b_bits);
                if (first[b] != b || count_of(holding_[b] & left) != degree) {
                    continue;
                }
                const bits pair = bit(a) | bit(b);
                bool swapped = true;
                for (bits s = left & (holding_[a] ^ holding_[b]); s != 0 && swapped; s &= s - 1) {
                    swapped = is_set(items_[lowest(s)] ^ pair);
                }
                spend(static_cast<std::uint64_t>(degree) + 1);
                if (swapped) {
                    first[b] = static_cast<std::uint8_t>(a);
                }
            }
        }
        return first;
    }

    // The palettes that can hold `item` with the sets left: each union of it with sets left (and
    // an open palette's colours, for each open palette not yet completed) to which no set left
    // can be added; the most sets held first. With `first` (alike), of colours alike but those of
    // the item, only the lowest numbered are taken, in order: the others would do the same.
    std::vector<candidate> candidates(std::size_t item, bits left, const std::vector<char>& done,
                                      const std::vector<bits>& open,
                                      const std::array<std::uint8_t, 64>* first) {
        std::vector<candidate> found;
        bits sharers = 0;
        for (bits b = left & fits_with_[item] & ~bit(item); b != 0; b &= b - 1) {
            if ((items_[lowest(b)] & ~items_[item]) != 0) {
                sharers |= bit(lowest(b));
            }
        }
        const auto grow = [&](const auto& self, bits colours, bits from, std::size_t which) -> void {
            spend(1);
            bool grown = false;
            for (bits b = sharers; b != 0; b &= b - 1) {
                const std::size_t j = lowest(b);
                const bool adds = (items_[j] & ~colours) != 0;
                const bool fits = count_of(colours | items_[j]) <= room_;
                if (adds && fits) {
                    grown = true;
                    if ((bit(j) & from) != 0) {
                        self(self, colours | items_[j], from & above(j), which);
                    }
                }
            }
            if (!grown) {
                found.push_back({colours, 0, which});
            }
        };
        grow(grow, items_[item], sharers, open.size());
        for (std::size_t o = 0; o < open.size(); ++o) {
            if (!done[o] && count_of(open[o] | items_[item]) <= room_) {
                grow(grow, open[o] | items_[item], sharers, o);
            }
        }
        std::vector<candidate> kept;
        for (auto& c : found) {
            if (first && !in_order(c.colours & ~items_[item], *first)) {
                continue;
            }
            c.held = held_by(c.colours, left);
            kept.push_back(c);
        }
        std::sort(kept.begin(), kept.end(), [](const candidate& a, const candidate& b) {
            const int ha = count_of(a.held);
            const int hb = count_of(b.held);
            return ha != hb ? ha > hb : a.colours != b.colours ? a.colours < b.colours : a.open < b.open;
        });
        // A palette that holds no set left that another of its kind does not is no better.
        std::vector<candidate> best;
        for (const auto& c : kept) {
            const bool beaten = std::any_of(best.begin(), best.end(), [&c](const candidate& b) {
                return b.open == c.open && (c.held & ~b.held) == 0;
            });
            if (!beaten) {
                best.push_back(c);
            }
        }
        spend(kept.size() * (static_cast<std::uint64_t>(count_of(left)) + best.size()));
        return best;
    }

    // Whether `added` takes, of each kind of colours alike, the lowest numbered.
    static bool in_order(bits added, const std::array<std::uint8_t, 64>& first) {
        for (bits b = added; b != 0; b &= b - 1) {
            const std::size_t colour = lowest(b);
            for (std::size_t lower = first[colour]; lower < colour; ++lower) {
                if (first[lower] == first[colour] && (added & bit(lower)) == 0) {
                    return false;
                }
            }
        }
        return true;
    }

    // Places the sets left, in at most extra_ new palettes in all; true once they are. What is
    // left to place, and where, is all that matters of the palettes chosen: a place from which
    // none could be found is not searched again.
    bool place(bits left, std::vector<char>& done, grouping& g) {
        spend(1);
        if (out_of_steps()) {
            return false;
        }
        if (left == 0) {
            return true;
        }
        std::size_t open_left = 0;
        bits fixed = 0;
        std::uint32_t open_done = 0;
        for (std::size_t o = 0; o < open_base_.size(); ++o) {
            if (!done[o]) {
                ++open_left;
                fixed |= g.open[o];
            } else {
                open_done |= std::uint32_t{1} << o;
            }
        }
        const std::size_t room_left = extra_ - g.added.size();
        const place_key key{left, open_done, static_cast<std::uint32_t>(room_left)};
        if (need(left, open_left) > room_left || failed_.contains(key)) {
            return false;
        }
        if (!search_place(left, done, g, fixed, room_left)) {
            if (!out_of_steps() && failed_.size() < most_failures_kept) {
                failed_.insert(key);
            }
            return false;
        }
        return true;
    }

    bool search_place(bits left, std::vector<char>& done, grouping& g, bits fixed,
                      std::size_t room_left) {
        const std::size_t item = chosen_item(left);
        const auto first = alike(left, fixed | items_[item]);
        const auto options = candidates(item, left, done, g.open, &first);
        for (const auto& option : options) {
            const bool completes = option.open < open_base_.size();
            if (!completes && room_left == 0) {
                continue;
            }
            if (completes) {
                g.open[option.open] = option.colours;
                done[option.open] = 1;
            } else {
                g.added.push_back(option.colours);
            }
            if (place(left & ~option.held, done, g)) {
                return true;
            }
            if (completes) {
                g.open[option.open] = open_base_[option.open];
                done[option.open] = 0;
            } else {
                g.added.pop_back();
            }
            if (out_of_steps()) {
                return false;
            }
        }
        return false;
    }

    std::vector<bits> items_;
    std::vector<bits> open_base_;
    int room_;
    std::uint64_t steps_left_;
    std::vector<bits> fits_with_;       // each set: the sets it can share a palette with
    std::array<bits, 64> holding_{};    // each colour: the sets that hold it
    bits all_ = 0;
    int most_held_ = 1;
    std::size_t extra_ = 0;
    bool stopped_ = false;
    // The places from which no grouping could be found: the sets left, the open palettes
    // completed, the new palettes that may still be made.
    struct place_key {
        bits left;
        std::uint32_t open_done;
        std::uint32_t room_left;
        friend bool operator==(const place_key&, const place_key&) = default;
    };
    struct place_hash {
        std::size_t operator()(const place_key& k) const {
            return std::hash<bits>()(k.left * 0x9E3779B97F4A7C15u ^ k.open_done << 8 ^ k.room_left);
        }
    };
    static constexpr std::size_t most_failures_kept = 1 << 18;
    std::unordered_set<place_key, place_hash> failed_;
};

} // namespace

std::vector<colour_set> maximal_sets(std::span<const colour_set> sets) {
    // Each set once: those met lately are passed over (a picture repeats a few sets, seldom
    // side by side), the rest sorted.
    std::vector<std::uint64_t> keys;
    std::array<std::uint64_t, 256> recent;
    recent.fill(~std::uint64_t{0});
    for (const auto& s : sets) {
        const std::uint64_t key = packed(s);
        std::uint64_t& slot = recent[recent_slot(key)];
        if (s.count > 0 && slot != key) { // a tile of no colour (all see-through) fits any palette
            slot = key;
            keys.push_back(key);
        }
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

std::optional<std::vector<gbc_colour>> raw_palette_colours(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() % 8 != 0 || bytes.size() > 64) {
        return std::nullopt;
    }
    std::vector<gbc_colour> colours;
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        const auto colour = static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8);
        if (colour > 0x7FFF) {
            return std::nullopt;
        }
        colours.push_back(static_cast<gbc_colour>(colour));
    }
    return colours;
}

palette_grouping fewest_palettes(const palette_problem& problem) {
    palette_grouping found;
    found.open.assign(problem.open.begin(), problem.open.end());
    const auto room = static_cast<std::size_t>(problem.room);
    const std::size_t there = problem.given.size() + problem.open.size();
    // The sets that no palette there holds already.
    std::vector<colour_set> items;
    const std::vector<colour_set> maximal = maximal_sets(problem.sets);
    for (const auto& s : maximal) {
        const auto holds = [&s](const colour_set& p) { return within(s, p); };
        if (std::none_of(problem.given.begin(), problem.given.end(), holds) &&
            std::none_of(problem.open.begin(), problem.open.end(), holds)) {
            items.push_back(s);
        }
    }
    // The colours of the sets and of the open palettes, numbered.
    std::vector<gbc_colour> colours;
    for (const auto& s : items) {
        colours.insert(colours.end(), s.colours.begin(), s.colours.begin() + s.count);
    }
    std::size_t open_room = 0;
    for (const auto& p : problem.open) {
        colours.insert(colours.end(), p.colours.begin(), p.colours.begin() + p.count);
        open_room += room - std::min<std::size_t>(room, p.count);
    }
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    const auto number = [&colours](gbc_colour c) {
        return static_cast<std::size_t>(std::lower_bound(colours.begin(), colours.end(), c) -
                                        colours.begin());
    };
    // Bounds from the counts alone: the colours no open palette holds, beyond the room the open
    // palettes have; and the sets, a palette holding no more than Sperner's bound of them (or,
    // where they were not told apart from their subsets, its 15 non-empty sets).
    std::vector<gbc_colour> fresh;
    for (const auto& s : items) {
        for (int c = 0; c < s.count; ++c) {
            const gbc_colour colour = s.colours[static_cast<std::size_t>(c)];
            if (std::none_of(problem.open.begin(), problem.open.end(),
                             [colour](const colour_set& p) { return p.contains(colour); })) {
                fresh.push_back(colour);
            }
        }
    }
    std::sort(fresh.begin(), fresh.end());
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    const std::size_t by_colours = over(fresh.size() > open_room ? fresh.size() - open_room : 0, room);
    const std::size_t sets_each = maximal.size() > most_sets_sorted ? 15 : most_apart(problem.room);
    const std::size_t by_sets = over(items.size(), sets_each);
    const std::size_t by_sets_new = by_sets > problem.open.size() ? by_sets - problem.open.size() : 0;
    found.at_least = there + std::max(by_colours, by_sets_new);
    if (colours.size() > 64 || items.size() > 64) {
        return found; // far more than 8 palettes: not searched
    }
    const auto bits_of = [&number](std::span<const colour_set> sets) {
        std::vector<bits> all;
        for (const auto& s : sets) {
            bits b = 0;
            for (std::size_t c = 0; c < s.count; ++c) {
                b |= bit(number(s.colours[c]));
            }
            all.push_back(b);
        }
        return all;
    };
    cover_search search(bits_of(items), bits_of(problem.open), problem.room, problem.steps);
    std::size_t least = search.lower_bound();
    auto best = search.greedy();
    const std::size_t room_for_new = problem.most > there ? problem.most - there : 0;
    // Where the greedy grouping is too many, a grouping that fits is sought first, with half the
    // steps; then fewer and fewer palettes, from the least that can be up.
    if (best.added.size() > room_for_new && least <= room_for_new) {
        if (auto fits = search.within(room_for_new, problem.steps / 2)) {
            best = *fits;
        } else if (!search.stopped()) {
            least = room_for_new + 1;
        }
    }
    while (least < best.added.size() && !search.out_of_steps()) {
        if (auto fewer = search.within(least)) {
            best = *fewer;
            break;
        }
        if (!search.stopped()) {
            ++least;
        }
    }
    found.fewest_found = there + best.added.size();
    found.at_least = std::max(found.at_least, there + std::min(least, best.added.size()));
    if (found.fewest_found > problem.most) {
        return found;
    }
    found.found = true;
    const auto set_of = [&colours](bits b) {
        colour_set s;
        for (; b != 0; b &= b - 1) {
            s.colours[s.count++] = colours[lowest(b)];
        }
        return s;
    };
    for (std::size_t o = 0; o < found.open.size(); ++o) {
        found.open[o] = set_of(best.open[o]);
    }
    for (const bits p : best.added) {
        found.palettes.push_back(set_of(p));
    }
    return found;
}

} // namespace pindrel
