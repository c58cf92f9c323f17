/*
 * Packs colour indices, a byte a pixel, into planar 2-bit tiles of 16 bytes, tile after tile in
 * reading order.
 */
#include "encode/encode.h"
#include "encode/gather_bits.h"

#include <cstring>

namespace pindrel {

void pack_tiles(std::span<const std::uint8_t> indices, std::int32_t width, std::int32_t height,
                std::span<std::uint8_t> tile_bytes) {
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
                // The shift brings each byte's bit 1 to bit 0, and the mask drops the rest: a lone
                // index 2 in the leftmost pixel gives 0x00, then 0x80.
                out[1] = gather_bit0(row >> 1);
            }
        }
    }
}

} // namespace pindrel
