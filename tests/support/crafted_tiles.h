// Tiles chosen against a hash table: distinct 16-byte tiles that an unkeyed hash the tool once
// used to find distinct tiles put in one bucket of any table up to 65,536 slots (the low 16 bits
// of the hash equal), which made counting them quadratic. Any 16 bytes are a tile, so a file can
// hold such tiles; a picture of them must convert as fast as any other.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace support {

// The hash, as it was: of a tile's first and second 8 bytes, read as little-endian words.
inline std::uint64_t unkeyed_tile_hash(std::uint64_t low, std::uint64_t high) {
    std::uint64_t h = low * 0x9E3779B97F4A7C15u;
    h ^= (high * 0xC2B2AE3D27D4EB4Fu) + (h << 6) + (h >> 2);
    return h ^ (h >> 31);
}

// `count` distinct tiles (up to 2^32) of 16 bytes each, whose hashes all end in 16 zero bits.
// With the first word fixed, the second is solved for: its product with the (odd, so
// invertible) multiplier is whatever makes bits 0-15 and 31-46 of the mixed word zero, the
// other 32 bits numbering the tiles.
inline std::vector<std::uint8_t> crafted_tiles(std::uint32_t count) {
    constexpr std::uint64_t multiplier = 0xC2B2AE3D27D4EB4Fu;
    std::uint64_t inverse = multiplier; // Newton's iteration, each step doubling the bits right
    for (int i = 0; i < 5; ++i) {
        inverse *= 2 - multiplier * inverse;
    }
    constexpr std::uint64_t low = 0x5A5AF00FC33C9669u;
    const std::uint64_t first = low * 0x9E3779B97F4A7C15u;
    std::vector<std::uint8_t> tiles(std::size_t{16} * count);
    for (std::uint64_t n = 0; n < count; ++n) {
        const std::uint64_t mixed = ((n & 0x7FFF) << 16) | ((n >> 15) << 47);
        const std::uint64_t high = ((mixed ^ first) - ((first << 6) + (first >> 2))) * inverse;
        std::memcpy(&tiles[16 * n], &low, 8);
        std::memcpy(&tiles[16 * n + 8], &high, 8);
    }
    return tiles;
}

// `count` distinct tiles whose hashes under the map's keyed hash, with `key`, are all one: the
// hash of a tile's words a and b is B ^ (B >> 32), B = (A ^ (A >> 32) ^ b) * M2, A = (a ^ key) * M1;
// for each first word, the second is solved for.
inline std::vector<std::uint8_t> crafted_against_key(std::uint32_t count, std::uint64_t key) {
    constexpr std::uint64_t m1 = 0x9E3779B97F4A7C15u;
    constexpr std::uint64_t m2 = 0xD6E8FEB86659FD93u;
    std::uint64_t inverse = m2;
    for (int i = 0; i < 5; ++i) {
        inverse *= 2 - m2 * inverse;
    }
    constexpr std::uint64_t hash = 0x0123456789ABCDEFu;
    constexpr std::uint64_t b = hash ^ (hash >> 32); // x ^ (x >> 32) undoes itself
    std::vector<std::uint8_t> tiles(std::size_t{16} * count);
    for (std::uint64_t n = 0; n < count; ++n) {
        const std::uint64_t low = n * 0x2545F4914F6CDD1Du + 1;
        const std::uint64_t a = (low ^ key) * m1;
        const std::uint64_t high = (b * inverse) ^ a ^ (a >> 32);
        std::memcpy(&tiles[16 * n], &low, 8);
        std::memcpy(&tiles[16 * n + 8], &high, 8);
    }
    return tiles;
}

// A picture `across` tiles wide of those tiles in reading order, in the greys 255, 170, 85 and 0
// for colours 0 to 3 (every colour appears among so many tiles, so each keeps its number).
inline std::vector<std::uint8_t> picture_of_tiles(const std::vector<std::uint8_t>& tiles,
                                                  std::size_t across) {
    const std::size_t count = tiles.size() / 16;
    const std::size_t down = (count + across - 1) / across;
    const std::size_t width = across * 8;
    std::vector<std::uint8_t> grey(width * down * 8, 255);
    constexpr std::uint8_t greys[4] = {255, 170, 85, 0};
    for (std::size_t t = 0; t < count; ++t) {
        for (std::size_t r = 0; r < 8; ++r) {
            const std::uint8_t low = tiles[16 * t + 2 * r];
            const std::uint8_t high = tiles[16 * t + 2 * r + 1];
            for (std::size_t k = 0; k < 8; ++k) {
                const unsigned colour = ((low >> (7 - k)) & 1) | (((high >> (7 - k)) & 1) << 1);
                grey[(t / across * 8 + r) * width + t % across * 8 + k] = greys[colour];
            }
        }
    }
    return grey;
}

} // namespace support
