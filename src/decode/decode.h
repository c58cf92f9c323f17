// Decoding an opened input to 8-bit grey.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "decode/header.h"
#include "decode/input.h"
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

// Decodes the input from its first byte. Empty when it is not an image the decoder reads,
// when pixels are missing from its end, or when it has no pixels. `safe_readings` reads PIC
// and 16-bit PNM files in the form that avoids the decoder's faults on them.
std::optional<decoded_image> decode_grey(image_input& input, const image_header& header,
                                         bool safe_readings = true);

} // namespace pindrel
