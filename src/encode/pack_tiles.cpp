#include "encode/encode.h"

#include <bit>
#include <cstring>

namespace pindrel {

namespace {

// Gathers bit 0 of each of the eight bytes of `row` into one byte, the first byte (lowest
// address) into bit 7. The multiply moves byte i's bit to bit 63 - i without carries.
std::uint8_t gather_bit0(std::uint64_t row) {
    return static_cast<std::uint8_t>(((row & 0x0101010101010101u) * 0x8040201008040201u) >> 56);
}

} // namespace

void pack_tiles(std::span<const std::uint8_t> indices, std::int32_t width, std::int32_t height,
                std::span<std::uint8_t> tile_bytes) {
    static_assert(std::endian::native == std::endian::little, "gather_bit0 reads byte 0 as bit 7");
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t tiles_across = w / 8;
    const std::size_t tiles_down = static_cast<std::size_t>(height) / 8;

    std::uint8_t* out = tile_bytes.data();
    for (std::size_t ty = 0; ty < tiles_down; ++ty) {
        for (std::size_t tx = 0; tx < tiles_across; ++tx) {
            const std::uint8_t* segment = indices.data() + ty * 8 * w + tx * 8;
            for (std::size_t r = 0; r < 8; ++r, segment += w, out += 2) {
                std::uint64_t row;
                std::memcpy(&row, segment, sizeof row);
                out[0] = gather_bit0(row);
                out[1] = gather_bit0(row >> 1);
            }
        }
    }
}

} // namespace pindrel
