// Decoding image bytes to 8-bit grey.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "encode/encode.h"

namespace pindrel {

struct decoded_image {
    struct release {
        void operator()(std::uint8_t* pixels) const;
    };
    std::unique_ptr<std::uint8_t, release> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;

    grey_image view() const {
        const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        return {width, height, {pixels.get(), count}};
    }
};

// Reads the image from the file's current position. Empty when it is not an image the decoder
// reads, when it ends before its pixels do, or when it has no pixels.
std::optional<decoded_image> decode_grey(std::FILE* file);

// The pixel count the file's header claims, 0 when it has no header the decoder knows. Leaves
// the file where it was.
std::uint64_t claimed_pixels(std::FILE* file);

} // namespace pindrel
