#include <algorithm>
#include <cstring>
#include <tuple>

#include "encode/encode.h"

namespace pindrel {

namespace {

// A cell's tile as two 64-bit words (the second 0 for 1 bit a pixel), with the cell's number
// in reading order: sorted, equal tiles lie side by side, the first of each run being the cell
// where that tile first appears. Sorting costs n log n whatever the tiles are, so no picture
// can make it slow, as one could make a hash table's buckets collide.
struct cell_tile {
    std::uint64_t first_half = 0;
    std::uint64_t second_half = 0;
    std::uint64_t cell = 0;

    bool same_tile(const cell_tile& other) const {
        return first_half == other.first_half && second_half == other.second_half;
    }
    bool operator<(const cell_tile& other) const {
        return std::tie(first_half, second_half, cell) <
               std::tie(other.first_half, other.second_half, other.cell);
    }
};

// The tile of an 8x8 cell in its form, from its 2-bit bytes: those bytes, or their low bits.
cell_tile tile_of(const std::uint8_t* two_bit, bool one_bit, std::uint64_t cell) {
    std::uint8_t bytes[16] = {};
    if (one_bit) {
        for (std::size_t row = 0; row < 8; ++row) {
            bytes[row] = two_bit[2 * row];
        }
    } else {
        std::memcpy(bytes, two_bit, 16);
    }
    cell_tile tile;
    std::memcpy(&tile.first_half, bytes, 8);
    std::memcpy(&tile.second_half, bytes + 8, 8);
    tile.cell = cell;
    return tile;
}

} // namespace

tile_map map_tiles(const grey_image& image, const colour_rule& rule, bool one_bit, unsigned first,
                   std::span<const std::uint8_t> known) {
    const std::size_t limit = 256 - std::min(first, 256u);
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
        cells.push_back(tile_of(two_bit, one_bit, k));
    }
    pack_in_bands(image, rule, [&](std::span<const std::uint8_t> band) {
        for (std::size_t tx = 0; tx < across; ++tx) {
            cells.push_back(tile_of(band.data() + tx * 16, one_bit, cells.size()));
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
    for (std::size_t number = 0; number < leaders.size(); ++number) {
        const cell_tile& leader = cells[leaders[number]];
        if (leader.cell >= known_count) { // a new tile: written
            std::uint8_t bytes[16];
            std::memcpy(bytes, &leader.first_half, 8);
            std::memcpy(bytes + 8, &leader.second_half, 8);
            result.tiles.insert(result.tiles.end(), bytes, bytes + size);
        }
        for (std::size_t at = leaders[number];
             at < cells.size() && (at == leaders[number] || cells[at].same_tile(leader)); ++at) {
            if (cells[at].cell >= known_count) {
                result.map[cells[at].cell - known_count] = static_cast<std::uint8_t>(first + number);
            }
        }
    }
    return result;
}

} // namespace pindrel
