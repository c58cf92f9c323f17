#include "encode/encode.h"

namespace pindrel {

std::vector<std::uint8_t> pack_tiles(std::span<const std::uint8_t> indices, std::int32_t width,
                                     std::int32_t height) {
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t tiles_across = w / 8;
    const std::size_t tiles_down = static_cast<std::size_t>(height) / 8;
    std::vector<std::uint8_t> bytes(tiles_across * tiles_down * 16);

    auto out = bytes.begin();
    for (std::size_t ty = 0; ty < tiles_down; ++ty) {
        for (std::size_t tx = 0; tx < tiles_across; ++tx) {
            for (std::size_t r = 0; r < 8; ++r) {
                const std::uint8_t* segment = indices.data() + (ty * 8 + r) * w + tx * 8;
                unsigned low = 0;
                unsigned high = 0;
                for (std::size_t k = 0; k < 8; ++k) {
                    low = (low << 1) | (segment[k] & 1u);
                    high = (high << 1) | (segment[k] >> 1);
                }
                *out++ = static_cast<std::uint8_t>(low);
                *out++ = static_cast<std::uint8_t>(high);
            }
        }
    }
    return bytes;
}

} // namespace pindrel
