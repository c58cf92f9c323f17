// A decoded picture, as the encoding reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pindrel {

// A Game Boy Color colour: 5 bits a channel, red in bits 0-4, green in 5-9 and blue in 10-14, as
// the hardware holds it; of an 8-bit channel, its top 5 bits, as GBDK's RGB8 makes them.
using gbc_colour = std::uint16_t;
constexpr gbc_colour colour_of_rgb8(unsigned red, unsigned green, unsigned blue) {
    return static_cast<gbc_colour>(red >> 3 | (green >> 3) << 5 | (blue >> 3) << 10);
}

// Each pixel's 8-bit red, green and blue, where the decoder gave them, read where they lie in
// its buffer rather than copied: pixel p's red at bytes[p * stride], its green `step` bytes on
// and its blue 2 * step bytes on (step 0: one grey sample stands for all three; step 2: 16-bit
// samples, their high byte first, which is the 8-bit value).
struct rgb_pixels {
    const std::uint8_t* bytes = nullptr;
    std::size_t stride = 0;
    std::size_t step = 1;

    bool empty() const { return bytes == nullptr; }
    gbc_colour colour(std::size_t p) const {
        const std::uint8_t* px = bytes + p * stride;
        return colour_of_rgb8(px[0], px[step], px[2 * step]);
    }
    std::uint32_t rgb8(std::size_t p) const { // 0xRRGGBB
        const std::uint8_t* px = bytes + p * stride;
        return std::uint32_t{px[0]} << 16 | std::uint32_t{px[step]} << 8 | px[2 * step];
    }
};

// width * height pixels, rows from the top, each row from the left: their grey values (0 black
// .. 255 white), or for the Game Boy Color their colours; where the picture has see-through
// pixels, each pixel's alpha (0 see-through, 255 opaque), in the same order.
struct grey_image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> pixels;  // empty where the picture was read in colour
    std::span<const std::uint8_t> alpha;   // empty: every pixel is opaque
    rgb_pixels rgb{};                      // empty: not read in colour

    std::size_t pixel_count() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
};

} // namespace pindrel
