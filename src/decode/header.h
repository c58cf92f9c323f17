// What an input is before the decoder sees it: which of the decoder's formats it will be read
// as, and the size its header claims.
#pragma once

#include <cstdint>

#include "decode/input.h"

namespace pindrel {

enum class image_format { none, png, bmp, gif, psd, pic, jpeg, pnm, hdr, tga };

struct image_header {
    image_format format = image_format::none;
    // As the header states them; 0 when it does not say. A BMP stored top-down states a
    // negative height, counted here as positive.
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    bool wide_samples = false; // PNM with 16-bit samples
    bool huge_numbers = false; // PNM header numbers beyond an int

    // Saturates rather than wrapping around.
    std::uint64_t pixels() const {
        return width != 0 && height > UINT64_MAX / width ? UINT64_MAX : width * height;
    }
};

// Reads the start of the input the way the decoder will: the formats are tested in its
// order with its tests, and the size is taken from the fields it takes it from.
image_header read_header(image_input& input);

} // namespace pindrel
