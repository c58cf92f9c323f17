// Byte builders for the tests' hand-made files, and the grey picture most tests convert.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace support {

using bytes = std::vector<std::uint8_t>;

inline std::string le16(unsigned v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
inline std::string le32(std::uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
inline std::string be16(unsigned v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string be32(std::uint32_t v) {
    return be16(v >> 16) + be16(v & 0xFFFF);
}

inline bytes of(const std::string& text) {
    return {text.begin(), text.end()};
}

// The CRC of PNG chunks.
inline std::uint32_t crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

inline std::string png_chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}
inline const std::string png_signature("\x89PNG\r\n\x1a\n", 8);

// `data` (less than 64 KiB) as a zlib stream of one stored block, as a PNG's data chunks hold
// it.
inline std::string zlib_stored(const std::string& data) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const auto size = static_cast<unsigned>(data.size());
    return std::string("\x78\x01\x01", 3) + le16(size) + le16(~size & 0xFFFF) + data +
           be32(b << 16 | a);
}

// The grey levels of `pattern`, brightest first.
inline constexpr int greys[4] = {255, 170, 85, 0};

// Four levels, every tile and row different: the picture of scripts/make-fixtures.
inline bytes pattern(int width, int height) {
    bytes grey;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            grey.push_back(static_cast<std::uint8_t>(greys[(x / 2 + y + (x * y) / 7) % 4]));
        }
    }
    return grey;
}

inline bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace support
