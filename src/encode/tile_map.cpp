#include <cstring>

#include "encode/encode.h"

namespace pindrel {

namespace {

constexpr std::size_t most_bytes = 16;

// The tile of an 8x8 cell in its form: the 2-bit bytes, or their low bits alone.
void form_of(const std::uint8_t* two_bit, bool one_bit, std::uint8_t* out) {
    if (!one_bit) {
        std::memcpy(out, two_bit, 16);
        return;
    }
    for (std::size_t row = 0; row < 8; ++row) {
        out[row] = two_bit[2 * row];
    }
}

// The tile of the cell numbered `cell` in reading order, packed again from the picture.
void pack_cell(const grey_image& image, const grey_levels& levels, std::size_t cell, bool one_bit,
               std::uint8_t* out) {
    const auto width = static_cast<std::size_t>(image.width);
    const std::size_t across = width / 8;
    const std::size_t x = cell % across * 8;
    const std::size_t y = cell / across * 8;
    std::uint8_t indices[64];
    for (std::size_t row = 0; row < 8; ++row) {
        rank_by_brightness(image.pixels.subspan((y + row) * width + x, 8), levels,
                           std::span(indices + 8 * row, 8));
    }
    std::uint8_t two_bit[16];
    pack_tiles_into(indices, 8, 8, two_bit);
    form_of(two_bit, one_bit, out);
}

std::uint64_t hash_of(const std::uint8_t* tile, std::size_t size) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, tile, 8);
    if (size > 8) {
        std::memcpy(&high, tile + 8, 8);
    }
    std::uint64_t h = low * 0x9E3779B97F4A7C15u;
    h ^= (high * 0xC2B2AE3D27D4EB4Fu) + (h << 6) + (h >> 2);
    return h ^ (h >> 31);
}

} // namespace

tile_map map_tiles(const grey_image& image, const grey_levels& levels, bool one_bit,
                   unsigned first) {
    const std::size_t limit = 256 - std::min(first, 256u);
    const std::size_t size = one_bit ? 8 : 16;
    const std::size_t across = static_cast<std::size_t>(image.width) / 8;
    tile_map result;
    std::vector<std::uint8_t> numbered; // the bytes of the tiles given a number
    result.map.reserve(image.pixels.size() / 64);
    // Open addressing: 0 is empty; 1 to limit, a numbered tile's number + 1; beyond, a tile
    // with no number, as limit + 1 + the first cell that holds it, whose bytes are packed
    // again from the picture when compared. Never more than half full.
    std::vector<std::uint32_t> slots(1024, 0);
    std::size_t held = 0;
    const auto bytes_of = [&](std::uint32_t slot, std::uint8_t* scratch) -> const std::uint8_t* {
        if (slot <= limit) {
            return numbered.data() + (slot - 1) * size;
        }
        pack_cell(image, levels, slot - limit - 1, one_bit, scratch);
        return scratch;
    };
    const auto place = [&slots](std::uint64_t hash, std::uint32_t slot) {
        std::size_t at = hash & (slots.size() - 1);
        while (slots[at] != 0) {
            at = (at + 1) & (slots.size() - 1);
        }
        slots[at] = slot;
    };
    std::size_t cell = 0;
    pack_in_bands(image, levels, [&](std::span<const std::uint8_t> band) {
        for (std::size_t tx = 0; tx < across; ++tx, ++cell) {
            std::uint8_t tile[most_bytes];
            std::uint8_t other[most_bytes];
            form_of(band.data() + tx * 16, one_bit, tile);
            const std::uint64_t hash = hash_of(tile, size);
            std::size_t at = hash & (slots.size() - 1);
            for (; slots[at] != 0; at = (at + 1) & (slots.size() - 1)) {
                if (std::memcmp(bytes_of(slots[at], other), tile, size) == 0) {
                    break;
                }
            }
            if (slots[at] != 0) { // seen before
                if (slots[at] <= limit && result.distinct <= limit) {
                    result.map.push_back(static_cast<std::uint8_t>(first + slots[at] - 1));
                }
                continue;
            }
            if (result.distinct < limit) {
                numbered.insert(numbered.end(), tile, tile + size);
                result.map.push_back(static_cast<std::uint8_t>(first + result.distinct));
                slots[at] = static_cast<std::uint32_t>(result.distinct + 1);
            } else {
                slots[at] = static_cast<std::uint32_t>(limit + 1 + cell);
                if (result.distinct == limit) { // one too many: no map, only the count
                    result.map = {};
                }
            }
            ++result.distinct;
            if (2 * ++held > slots.size()) {
                std::vector<std::uint32_t> old(slots.size() * 2, 0);
                old.swap(slots);
                for (const std::uint32_t slot : old) {
                    if (slot != 0) {
                        place(hash_of(bytes_of(slot, other), size), slot);
                    }
                }
            }
        }
    });
    if (result.distinct <= limit) {
        result.tiles = std::move(numbered);
    }
    return result;
}

} // namespace pindrel
