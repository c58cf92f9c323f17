// Each byte with its bits in the other order: a row of a tile mirrored left to right. Shared by
// the map's and the sprite sheet's flips and by the colour plan's mirrors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pindrel {

inline constexpr std::array<std::uint8_t, 256> reversed_bytes = [] {
    std::array<std::uint8_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            table[static_cast<std::size_t>(byte)] |=
                static_cast<std::uint8_t>(((byte >> bit) & 1) << (7 - bit));
        }
    }
    return table;
}();

} // namespace pindrel
