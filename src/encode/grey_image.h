// A decoded picture, as the encoding reads it.
#pragma once

#include <cstdint>
#include <span>

namespace pindrel {

// A Game Boy Color colour: 5 bits a channel, red in bits 0-4, green in 5-9 and blue in 10-14, as
// the hardware holds it; of an 8-bit channel, its top 5 bits, as GBDK's RGB8 makes them.
using gbc_colour = std::uint16_t;

// width * height grey values (0 black .. 255 white), rows from the top, each row from the
// left; where the picture has see-through pixels, each pixel's alpha (0 see-through, 255
// opaque), in the same order; and for the Game Boy Color, each pixel's colour.
struct grey_image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> pixels;
    std::span<const std::uint8_t> alpha;    // empty: every pixel is opaque
    std::span<const gbc_colour> colours{}; // empty: not asked for
};

} // namespace pindrel
