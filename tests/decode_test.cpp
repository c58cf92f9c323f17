// The pixel count a header claims sets how long decoding may take.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/decode.h"

namespace {

std::string le32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
            static_cast<char>(u >> 24)};
}

// The 54-byte header of a 24-bit BMP, without pixels.
std::string bmp_header(std::int32_t width, std::int32_t height) {
    return "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(width) + le32(height) +
           std::string("\x01\x00\x18\x00", 4) + le32(0) + le32(0) + le32(2835) + le32(2835) +
           le32(0) + le32(0);
}

std::uint64_t claimed(std::string bytes) {
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    const auto pixels = pindrel::claimed_pixels(file);
    EXPECT_EQ(std::ftell(file), 0) << "the file is left where it was";
    std::fclose(file);
    return pixels;
}

TEST(ClaimedPixels, FromTheHeader) {
    EXPECT_EQ(claimed(bmp_header(40, 24)), 960u);
    EXPECT_EQ(claimed(bmp_header(40000, -8000)), 320'000'000u); // stored top-down
    EXPECT_EQ(claimed("not an image at all"), 0u);
}

} // namespace
