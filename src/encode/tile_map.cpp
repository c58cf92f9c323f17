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

// A cell's tile as two 64-bit words (the second 0 for 1 bit a pixel), with the cell's number
// in reading order. With flips, the words are the least of the tile's mirrors, which all four
// share, and `mirror` the flips that make the cell's own tile of them.
struct cell_tile {
    std::uint64_t first_half = 0;
    std::uint64_t second_half = 0;
    std::uint64_t cell = 0;
    std::uint8_t mirror = 0; // flip_x, flip_y

    bool same_tile(const cell_tile& other) const {
        return first_half == other.first_half && second_half == other.second_half;
    }
    bool operator<(const cell_tile& other) const {
        return std::tie(first_half, second_half, cell) <
               std::tie(other.first_half, other.second_half, other.cell);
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

cell_tile keyed(const tile_bytes& bytes, std::uint64_t cell, std::uint8_t mirror) {
    cell_tile tile;
    std::memcpy(&tile.first_half, bytes.data(), 8);
    std::memcpy(&tile.second_half, bytes.data() + 8, 8);
    tile.cell = cell;
    tile.mirror = mirror;
    return tile;
}

// The tile of an 8x8 cell in its form, from its 2-bit bytes: those bytes, or their low bits;
// with flips, keyed by the least of its mirrors.
cell_tile tile_of(const std::uint8_t* two_bit, bool one_bit, bool flips, std::uint64_t cell) {
    tile_bytes bytes{};
    if (one_bit) {
        for (std::size_t row = 0; row < 8; ++row) {
            bytes[row] = two_bit[2 * row];
        }
    } else {
        std::memcpy(bytes.data(), two_bit, 16);
    }
    if (!flips) {
        return keyed(bytes, cell, 0);
    }
    cell_tile least = keyed(bytes, cell, 0);
    for (const std::uint8_t mirror : {flip_x, flip_y, std::uint8_t{flip_x | flip_y}}) {
        // The cell's tile is this one flipped the same way back.
        const cell_tile other = keyed(mirrored(bytes, mirror), cell, mirror);
        if (std::tie(other.first_half, other.second_half) <
            std::tie(least.first_half, least.second_half)) {
            least = other;
        }
    }
    return least;
}

tile_bytes bytes_of(const cell_tile& tile) {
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
// (a picture made against the key) that the probes pass four a cell; then nothing.
std::optional<tile_groups> grouped_by_hashing(const std::vector<cell_tile>& cells,
                                              std::uint64_t key) {
    const auto hash = [key](const cell_tile& tile) {
        std::uint64_t h = (tile.first_half ^ key) * 0x9E3779B97F4A7C15u;
        h = (h ^ (h >> 32) ^ tile.second_half) * 0xD6E8FEB86659FD93u;
        return h ^ (h >> 32);
    };
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, 2 * cells.size()));
    // A slot holds a tile's number + 1 (0: free) below the top half of its hash, which settles
    // most mismatches without reading the cell.
    std::vector<std::uint64_t> table(slots, 0);
    constexpr std::uint64_t top_half = 0xFFFFFFFF00000000u;
    std::size_t probes_left = 4 * cells.size() + 64;
    tile_groups groups;
    groups.number.resize(cells.size());
    // Each cell's slot asked for some cells ahead, so that the table's reads overlap.
    constexpr std::size_t ahead = 16;
    for (std::size_t c = 0; c < std::min(ahead, cells.size()); ++c) {
        __builtin_prefetch(&table[hash(cells[c]) & (slots - 1)]);
    }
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
            if ((held & top_half) == (h & top_half) &&
                cells[groups.first_cell[number]].same_tile(cells[c])) {
                groups.number[c] = number;
                break;
            }
            if (probes_left-- == 0) {
                return std::nullopt;
            }
        }
    }
    return groups;
}

// By sorting: equal tiles lie side by side, the first of each run the cell where that tile
// first appears; n log n whatever the tiles are.
tile_groups grouped_by_sorting(std::vector<cell_tile> cells) {
    std::sort(cells.begin(), cells.end());
    std::vector<std::size_t> leaders; // where each run starts
    for (std::size_t at = 0; at < cells.size(); ++at) {
        if (at == 0 || !cells[at].same_tile(cells[at - 1])) {
            leaders.push_back(at);
        }
    }
    std::sort(leaders.begin(), leaders.end(),
              [&cells](std::size_t a, std::size_t b) { return cells[a].cell < cells[b].cell; });
    tile_groups groups;
    groups.number.resize(cells.size());
    for (std::size_t number = 0; number < leaders.size(); ++number) {
        const cell_tile& leader = cells[leaders[number]];
        groups.first_cell.push_back(leader.cell);
        for (std::size_t at = leaders[number]; at < cells.size() && cells[at].same_tile(leader);
             ++at) {
            groups.number[cells[at].cell] = static_cast<std::uint32_t>(number);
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
    std::vector<cell_tile> cells;
    cells.reserve(known_count + image.pixel_count() / 64);
    for (std::size_t k = 0; k < known_count; ++k) {
        std::uint8_t two_bit[16] = {};
        for (std::size_t row = 0; row < 8; ++row) { // a 1-bit tile's rows as their low bits
            two_bit[2 * row] = known[k * size + (one_bit ? row : 2 * row)];
            two_bit[2 * row + 1] = one_bit ? 0 : known[k * size + 2 * row + 1];
        }
        cells.push_back(tile_of(two_bit, one_bit, flips, k));
    }
    pack_in_bands(image, rule, [&](std::span<const std::uint8_t> band) {
        for (std::size_t tx = 0; tx < across; ++tx) {
            cells.push_back(tile_of(band.data() + tx * 16, one_bit, flips, cells.size()));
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
    for (std::size_t number = 0; number < in_all; ++number) {
        const cell_tile& leader = cells[groups.first_cell[number]];
        if (leader.cell >= known_count) { // a new tile: written as its first cell holds it
            const tile_bytes bytes = mirrored(bytes_of(leader), leader.mirror);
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
            const cell_tile& leader = cells[groups.first_cell[number]];
            result.cell_bits[cell] = static_cast<std::uint8_t>(
                (second ? 0x08 : 0) | (cells[at].mirror ^ leader.mirror));
        }
    }
    return result;
}

} // namespace pindrel
