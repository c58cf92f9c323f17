// Eight pixels' bytes, read as one little-endian word, made a row of a tile's plane. Shared by
// the grey tiles' packing and the colour units' reading.
#pragma once

#include <bit>
#include <cstdint>

namespace pindrel {

// Gathers bit 0 of each of the eight bytes of `row` into one byte, the first byte (lowest
// address) into bit 7. The multiply moves byte i's bit to bit 63 - i without carries.
inline std::uint8_t gather_bit0(std::uint64_t row) {
    static_assert(std::endian::native == std::endian::little, "gather_bit0 reads byte 0 as bit 7");
    return static_cast<std::uint8_t>(((row & 0x0101010101010101u) * 0x8040201008040201u) >> 56);
}

} // namespace pindrel
