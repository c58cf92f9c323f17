#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <optional>
#include <tuple>

#include "encode/encode.h"
#include "encode/reversed_bytes.h"

namespace pindrel {

namespace {

// A cell's tile as two 64-bit words (the second 0 for 1 bit a pixel). With flips, the words
// are the least of the tile's mirrors, which all four share, and the cell's `mirror` (kept
// apart) the flips that make its own tile of them.
struct tile_key {
    std::uint64_t first_half = 0;
    std::uint64_t second_half = 0;

    bool operator==(const tile_key&) const = default;
    bool operator<(const tile_key& other) const {
        return std::tie(first_half, second_half) < std::tie(other.first_half, other.second_half);
    }
};

using tile_bytes = std::array<std::uint8_t, 16>;

// A 2-bit tile flipped as `mirror` says: left-right, every row's bits reversed; top-bottom, its
// rows in the other order.
tile_bytes mirrored(const tile_bytes& tile, std::uint8_t mirror) {
    tile_bytes out{};
    for (std::size_t row = 0; row < 8; ++row) {
        const std::size_t from = (mirror & flip_y) ? 7 - row : row;
        for (std::size_t plane = 0; plane < 2; ++plane) {
            const std::uint8_t b = tile[2 * from + plane];
            out[2 * row + plane] = (mirror & flip_x) ? reversed_bytes[b] : b;
        }
    }
    return out;
}

tile_key keyed(const tile_bytes& bytes) {
    tile_key tile;
    std::memcpy(&tile.first_half, bytes.data(), 8);
    std::memcpy(&tile.second_half, bytes.data() + 8, 8);
    return tile;
}

// The tile of an 8x8 cell in its form, from its 2-bit bytes: those bytes, or their low bits;
// with flips, keyed by the least of its mirrors, and `mirror` the flips of it that the cell holds.
tile_key tile_of(const std::uint8_t* two_bit, bool one_bit, bool flips, std::uint8_t& mirror) {
    tile_bytes bytes{};
    if (one_bit) {
        for (std::size_t row = 0; row < 8; ++row) {
            bytes[row] = two_bit[2 * row];
        }
    } else {
        std::memcpy(bytes.data(), two_bit, 16);
    }
    mirror = 0;
    tile_key least = keyed(bytes);
    if (!flips) {
        return least;
    }
    for (const std::uint8_t flip : {flip_x, flip_y, std::uint8_t{flip_x | flip_y}}) {
        // The cell's tile is this one flipped the same way back.
        const tile_key other = keyed(mirrored(bytes, flip));
        if (other < least) {
            least = other;
            mirror = flip;
        }
    }
    return least;
}

tile_bytes bytes_of(const tile_key& tile) {
    tile_bytes bytes{};
    std::memcpy(bytes.data(), &tile.first_half, 8);
    std::memcpy(bytes.data() + 8, &tile.second_half, 8);
    return bytes;
}

// Which cells hold one tile: each cell's tile number, numbered in order of first appearance,
// and the cell where each number first appears.
struct tile_groups {
    std::vector<std::uint32_t> number;   // of each cell
    std::vector<std::size_t> first_cell; // of each number
};

// By a hash table, keyed for the run: linear in the cells, unless their hashes meet so often
// (a picture made against the key) that the probes pass four a cell; then nothing. The table
// grows with the distinct tiles, twice as many slots as there are, so that a scene of few
// tiles probes a table that stays in the processor's cache (growing eightfold, so that few tiles
// are placed again).
std::optional<tile_groups> grouped_by_hashing(const std::vector<tile_key>& cells,
                                              std::uint64_t key) {
    const auto hash = [key](const tile_key& tile) {
        std::uint64_t h = (tile.first_half ^ key) * 0x9E3779B97F4A7C15u;
        h = (h ^ (h >> 32) ^ tile.second_half) * 0xD6E8FEB86659FD93u;
        return h ^ (h >> 32);
    };
    // A slot holds a tile's number + 1 (0: free) below the top half of its hash, which settles
    // most mismatches without reading the cell.
    constexpr std::uint64_t top_half = 0xFFFFFFFF00000000u;
    std::size_t slots = 1024;
    std::vector<std::uint64_t> table(slots, 0);
    const auto place = [&](std::uint64_t h, std::uint64_t number) {
        std::size_t slot = h & (slots - 1);
        while (table[slot] != 0) {
            slot = (slot + 1) & (slots - 1);
        }
        table[slot] = (h & top_half) | (number + 1);
    };
    std::size_t probes_left = 4 * cells.size() + 64;
    tile_groups groups;
    groups.number.resize(cells.size());
    // Each cell's slot asked for some cells ahead, so that the table's reads overlap.
    constexpr std::size_t ahead = 16;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c + ahead < cells.size()) {
            __builtin_prefetch(&table[hash(cells[c + ahead]) & (slots - 1)]);
        }
        const std::uint64_t h = hash(cells[c]);
        for (std::size_t slot = h & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            const std::uint64_t held = table[slot];
            const auto number = static_cast<std::uint32_t>(held) - 1;
            if (held == 0) {
                groups.number[c] = static_cast<std::uint32_t>(groups.first_cell.size());
                groups.first_cell.push_back(c);
                table[slot] = (h & top_half) | groups.first_cell.size();
                break;
            }
            if ((held & top_half) == (h & top_half) && cells[groups.first_cell[number]] == cells[c]) {
                groups.number[c] = number;
                break;
            }
            if (probes_left-- == 0) {
                return std::nullopt;
            }
        }
        if (2 * groups.first_cell.size() > slots) { // 8 times as large, every tile placed again
            slots *= 8;
            table.assign(slots, 0);
            for (std::size_t number = 0; number < groups.first_cell.size(); ++number) {
                place(hash(cells[groups.first_cell[number]]), number);
            }
        }
    }
    return groups;
}

// By sorting: equal tiles lie side by side, the first of each run the cell where that tile
// first appears; n log n whatever the tiles are.
tile_groups grouped_by_sorting(const std::vector<tile_key>& cells) {
    std::vector<std::pair<tile_key, std::size_t>> sorted;
    sorted.reserve(cells.size());
    for (std::size_t c = 0; c < cells.size(); ++c) {
        sorted.emplace_back(cells[c], c);
    }
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::size_t> leaders; // where each run starts
    for (std::size_t at = 0; at < sorted.size(); ++at) {
        if (at == 0 || !(sorted[at].first == sorted[at - 1].first)) {
            leaders.push_back(at);
        }
    }
    std::sort(leaders.begin(), leaders.end(),
              [&sorted](std::size_t a, std::size_t b) { return sorted[a].second < sorted[b].second; });
    tile_groups groups;
    groups.number.resize(sorted.size());
    for (std::size_t number = 0; number < leaders.size(); ++number) {
        const auto& leader = sorted[leaders[number]];
        groups.first_cell.push_back(leader.second);
        for (std::size_t at = leaders[number]; at < sorted.size() && sorted[at].first == leader.first;
             ++at) {
            groups.number[sorted[at].second] = static_cast<std::uint32_t>(number);
        }
    }
    return groups;
}

} // namespace

tile_map map_tiles(const grey_image& image, const colour_rule& rule, bool one_bit,
                   const map_numbering& numbering, std::span<const std::uint8_t> known) {
    const std::size_t limit = numbering.limit();
    const unsigned first = std::min(numbering.first, 256u);
    const bool flips = numbering.flips && !one_bit;
    const std::size_t size = one_bit ? 8 : 16;
    const std::size_t across = static_cast<std::size_t>(image.width) / 8;
    // The known tiles stand first, as the cells before the image's own.
    const std::size_t known_count = known.size() / size;
    std::vector<tile_key> cells;
    std::vector<std::uint8_t> mirrors; // with flips: each cell's
    cells.reserve(known_count + image.pixel_count() / 64);
    if (flips) {
        mirrors.reserve(cells.capacity());
    }
    const auto add = [&](const std::uint8_t* two_bit) {
        std::uint8_t mirror = 0;
        cells.push_back(tile_of(two_bit, one_bit, flips, mirror));
        if (flips) {
            mirrors.push_back(mirror);
        }
    };
    for (std::size_t k = 0; k < known_count; ++k) {
        std::uint8_t two_bit[16] = {};
        for (std::size_t row = 0; row < 8; ++row) { // a 1-bit tile's rows as their low bits
            two_bit[2 * row] = known[k * size + (one_bit ? row : 2 * row)];
            two_bit[2 * row + 1] = one_bit ? 0 : known[k * size + 2 * row + 1];
        }
        add(two_bit);
    }
    pack_in_bands(image, rule, [&](std::span<const std::uint8_t> band) {
        for (std::size_t tx = 0; tx < across; ++tx) {
            add(band.data() + tx * 16);
        }
    });
    // A key of the run's own (where the caller names none), so that no file can be made
    // against it; a picture that meets the hash's bound anyway is sorted instead.
    const std::uint64_t key =
        numbering.hash_key.value_or(static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count()) * 0xA24BAED4963EE407u);
    std::optional<tile_groups> hashed = grouped_by_hashing(cells, key);
    tile_map result;
    result.sorted = !hashed;
    const tile_groups groups = hashed ? std::move(*hashed) : grouped_by_sorting(cells);
    const std::size_t in_all = groups.first_cell.size();
    result.distinct = in_all - known_count;
    if (in_all > limit) {
        return result; // only the count
    }
    result.map.resize(cells.size() - known_count);
    if (flips || numbering.second_bank) {
        result.cell_bits.resize(result.map.size());
    }
    const std::size_t first_bank = 256 - first;
    const auto mirror_of = [&](std::size_t cell) { return flips ? mirrors[cell] : std::uint8_t{0}; };
    for (std::size_t number = 0; number < in_all; ++number) {
        const std::size_t leader = groups.first_cell[number];
        if (leader >= known_count) { // a new tile: written as its first cell holds it
            const tile_bytes bytes = mirrored(bytes_of(cells[leader]), mirror_of(leader));
            result.tiles.insert(result.tiles.end(), bytes.begin(),
                                bytes.begin() + static_cast<std::ptrdiff_t>(size));
        }
    }
    for (std::size_t at = known_count; at < cells.size(); ++at) {
        const std::uint32_t number = groups.number[at];
        const bool second = number >= first_bank;
        const std::size_t cell = at - known_count;
        result.map[cell] =
            static_cast<std::uint8_t>(second ? number - first_bank : first + number);
        if (!result.cell_bits.empty()) {
            // The cell's own tile is the least flipped by its mirror; the first cell's, by its
            // own: flips undo themselves and commute, so the one from the other is both.
            result.cell_bits[cell] = static_cast<std::uint8_t>(
                (second ? 0x08 : 0) | (mirror_of(at) ^ mirror_of(groups.first_cell[number])));
        }
    }
    return result;
}

} // namespace pindrel
