// The format and size read from the start of an input, before the decoder sees it.
#include <gtest/gtest.h>

#include <string>

#include "decode/header.h"

namespace {

using pindrel::image_format;

// The casts keep the low 8 bits of each part, so a value above 0xFFFF loses its upper bits:
// le16(40) is the bytes 28 00. The braces build the string from two characters, so a zero byte
// stays in it.
std::string le16(unsigned v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
// Low half first: le32(54) is 36 00 00 00.
std::string le32(std::uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
std::string be16(unsigned v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
// High half first, the reverse of le32: be32(40) is 00 00 00 28.
std::string be32(std::uint32_t v) {
    return be16(v >> 16) + be16(v & 0xFFFF);
}

// A 14-byte file header and a 40-byte info header, 54 bytes in all, which is the pixel offset
// written; no pixels follow. A negative height, which marks rows stored top-down, wraps to its
// two's complement in the cast: -8000 becomes 0xFFFFE0C0.
std::string bmp(std::int32_t width, std::int32_t height) {
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) +
           le32(static_cast<std::uint32_t>(width)) + le32(static_cast<std::uint32_t>(height)) +
           le16(1) + le16(24) + std::string(24, '\0');
}

// The 18 bytes of a TGA header, its size fixed at 40 x 24. TGA has no signature, so the map type,
// image type and depths passed here are what can tell it from other data.
std::string tga(unsigned map_type, unsigned type, unsigned bits, unsigned entry_bits = 0) {
    return std::string{'\0', static_cast<char>(map_type), static_cast<char>(type)} +
           std::string(4, '\0') + static_cast<char>(entry_bits) + std::string(4, '\0') + le16(40) +
           le16(24) + std::string{static_cast<char>(bits), '\0'};
}

// The size is set apart from the bytes and must agree with them here, as the whole input is at
// hand.
pindrel::image_header header_of(const std::string& bytes) {
    pindrel::image_input input;
    input.bytes.assign(bytes.begin(), bytes.end());
    input.size = bytes.size();
    return pindrel::read_header(input);
}

// Most sizes are 40 x 24 rather than square, so a reader that swaps the sides fails: PSD and JPEG
// store the height first. In the JPEG with APP0, the segment length 6 counts its own two bytes and
// "JFIF", so skipping it lands on the FF C0 marker. The signature-only PNG keeps its format with a
// size of 0 x 0, unlike unknown data, which gives none.
TEST(ReadHeader, FormatAndClaimedSize) {
    const struct {
        const char* what;
        std::string bytes;
        image_format format;
        std::uint64_t width;
        std::uint64_t height;
    } cases[] = {
        {"PNG", std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(40) + be32(24),
         image_format::png, 40, 24},
        {"BMP", bmp(40, 24), image_format::bmp, 40, 24},
        {"BMP stored top-down", bmp(40000, -8000), image_format::bmp, 40000, 8000},
        {"BMP with the short header", "BM" + std::string(12, '\0') + le32(12) + le16(40) + le16(24),
         image_format::bmp, 40, 24},
        {"GIF", "GIF89a" + le16(40) + le16(24), image_format::gif, 40, 24},
        {"PSD", "8BPS" + be16(1) + std::string(6, '\0') + be16(3) + be32(24) + be32(40),
         image_format::psd, 40, 24},
        {"PIC, beyond what the decoder's own probe reports",
         std::string("\x53\x80\xF6\x34", 4) + std::string(84, '\0') + "PICT" + be16(21845) +
             be16(21845),
         image_format::pic, 21845, 21845},
        {"JPEG after fill bytes and an APP0 segment",
         std::string("\xFF\xFF\xD8\xFF\xE0", 5) + be16(6) + "JFIF" + "\xFF\xC0" + be16(11) +
             "\x08" + be16(24) + be16(40),
         image_format::jpeg, 40, 24},
        {"progressive JPEG",
         std::string("\xFF\xD8\xFF\xC2", 4) + be16(11) + "\x08" + be16(24) + be16(40),
         image_format::jpeg, 40, 24},
        {"PGM with a comment", "P5\n# made here\n40 24\n255\n", image_format::pnm, 40, 24},
        {"HDR", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 24 +X 40\n", image_format::hdr, 40, 24},
        {"grey TGA", tga(0, 3, 8), image_format::tga, 40, 24},
        {"palette TGA", tga(1, 1, 8, 24), image_format::tga, 40, 24},
        {"TGA with an image type it lacks", tga(0, 4, 8), image_format::none, 0, 0},
        {"text", "not an image at all", image_format::none, 0, 0},
        {"PNG signature only", std::string("\x89PNG\r\n\x1a\n", 8), image_format::png, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto h = header_of(c.bytes);
        EXPECT_EQ(h.format, c.format);
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
    }
}

// A maximum of 255 fits one byte a sample, 65535 needs two. The limit for numbers is 2^31 - 1, the
// largest 32-bit int: that width passes and one more is flagged. The last case puts 23 digits,
// beyond even 64 bits, in the maximum rather than a side, so the flag must cover that field and
// survive overflow while parsing.
TEST(ReadHeader, PnmSamplesAndNumbers) {
    EXPECT_FALSE(header_of("P5 8 8 255 ").wide_samples);
    EXPECT_TRUE(header_of("P6 8 8 65535 ").wide_samples);
    EXPECT_FALSE(header_of("P5 2147483647 1 255 ").huge_numbers);
    EXPECT_TRUE(header_of("P5 2147483648 1 255 ").huge_numbers);
    EXPECT_TRUE(header_of("P5 1 1 99999999999999999999999 ").huge_numbers);
}

// 2^40 x 2^40 is 2^80, which would wrap to 0 in 64 bits and make a huge claim look empty.
TEST(ReadHeader, PixelCountSaturates) {
    pindrel::image_header h;
    h.width = std::uint64_t{1} << 40;
    h.height = std::uint64_t{1} << 40;
    EXPECT_EQ(h.pixels(), UINT64_MAX);
}

} // namespace
