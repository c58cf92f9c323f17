// A decoded picture, as the encoding reads it.
#pragma once

#include <cstdint>
#include <span>

namespace pindrel {

// width * height grey values (0 black .. 255 white), rows from the top, each row from the
// left; and where the picture has see-through pixels, each pixel's alpha (0 see-through, 255
// opaque), in the same order.
struct grey_image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> pixels;
    std::span<const std::uint8_t> alpha; // empty: every pixel is opaque
};

} // namespace pindrel
