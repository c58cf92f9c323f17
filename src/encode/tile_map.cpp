#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

#include "encode/encode.h"
#include "encode/reversed_bytes.h"

namespace pindrel {

namespace {

// A cell's tile as two 64-bit words (the second 0 for 1 bit a pixel), with the cell's number
// in reading order: sorted, equal tiles lie side by side, the first of each run being the cell
// where that tile first appears. Sorting costs n log n whatever the tiles are, so no picture
// can make it slow, as one could make a hash table's buckets collide. With flips, the words are
// the least of the tile's mirrors, which all four share, and `mirror` the flips that make the
// cell's own tile of them.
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
    cells.reserve(known_count + image.pixels.size() / 64);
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
    std::sort(cells.begin(), cells.end());

    tile_map result;
    std::size_t in_all = 0;
    for (std::size_t at = 0; at < cells.size(); ++at) {
        in_all += at == 0 || !cells[at].same_tile(cells[at - 1]);
    }
    result.distinct = in_all - known_count;
    if (in_all > limit) {
        return result; // only the count
    }
    // Each run's tile numbered in the order of its first cell, which leads its run.
    std::vector<std::size_t> leaders; // where each run starts, in order of first appearance
    for (std::size_t at = 0; at < cells.size(); ++at) {
        if (at == 0 || !cells[at].same_tile(cells[at - 1])) {
            leaders.push_back(at);
        }
    }
    std::sort(leaders.begin(), leaders.end(),
              [&cells](std::size_t a, std::size_t b) { return cells[a].cell < cells[b].cell; });
    result.map.resize(cells.size() - known_count);
    if (flips || numbering.second_bank) {
        result.cell_bits.resize(result.map.size());
    }
    const std::size_t first_bank = 256 - first;
    for (std::size_t number = 0; number < leaders.size(); ++number) {
        const cell_tile& leader = cells[leaders[number]];
        if (leader.cell >= known_count) { // a new tile: written as its first cell holds it
            const tile_bytes bytes = mirrored(bytes_of(leader), leader.mirror);
            result.tiles.insert(result.tiles.end(), bytes.begin(),
                                bytes.begin() + static_cast<std::ptrdiff_t>(size));
        }
        const bool second = number >= first_bank;
        const auto numbered =
            static_cast<std::uint8_t>(second ? number - first_bank : first + number);
        for (std::size_t at = leaders[number];
             at < cells.size() && (at == leaders[number] || cells[at].same_tile(leader)); ++at) {
            if (cells[at].cell < known_count) {
                continue;
            }
            const std::size_t cell = cells[at].cell - known_count;
            result.map[cell] = numbered;
            if (!result.cell_bits.empty()) {
                // The cell's own tile is the least flipped by its mirror; the leader's, by its
                // own: flips undo themselves and commute, so the one from the other is both.
                result.cell_bits[cell] = static_cast<std::uint8_t>(
                    (second ? 0x08 : 0) | (cells[at].mirror ^ leader.mirror));
            }
        }
    }
    return result;
}

} // namespace pindrel
