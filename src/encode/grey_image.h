// A decoded picture, as the encoding reads it.
#pragma once

#include <cstdint>
#include <span>

namespace pindrel {

// width * height grey values (0 black .. 255 white), rows from the top, each row from the
// left.
struct grey_image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> pixels;
};

} // namespace pindrel
