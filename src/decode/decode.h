// Decoding the input's bytes to 8-bit grey, and where asked, to each pixel's alpha.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "decode/refusal.h"
#include "encode/grey_image.h"
#include "prescan/prescan.h"

namespace pindrel {

struct decoded_image {
    struct release {
        void operator()(std::uint8_t* pixels) const;
    };
    // The decoder's buffer: the grey values, or, read in colour, its samples as it gave them.
    std::unique_ptr<std::uint8_t, release> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> alpha_values; // empty when every pixel is opaque
    // Read in colour: where each pixel's samples lie in the buffer (rgb_pixels); 0 for grey.
    std::size_t colour_stride = 0;
    std::size_t colour_step = 1;

    std::size_t pixel_count() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    // width * height grey values, rows from the top, each row from the left; empty where the
    // picture was read in colour (greys_of makes them).
    std::span<const std::uint8_t> grey() const {
        return colour_stride == 0 ? std::span<const std::uint8_t>(pixels.get(), pixel_count())
                                  : std::span<const std::uint8_t>();
    }
    // Each pixel's alpha, in the same order (0 see-through, 255 opaque); empty when every
    // pixel is opaque.
    std::span<const std::uint8_t> alpha() const { return alpha_values; }
    // Read in colour, each pixel's red, green and blue, in the same order; empty otherwise.
    rgb_pixels rgb() const {
        return colour_stride == 0 ? rgb_pixels{} : rgb_pixels{pixels.get(), colour_stride, colour_step};
    }
    // The buffer's bytes, whatever they hold.
    std::span<const std::uint8_t> bytes() const {
        return {pixels.get(), pixel_count() * std::max<std::size_t>(colour_stride, 1)};
    }
};

// The grey values of a picture read in colour, as the decoder makes them of its samples when
// asked for grey.
std::vector<std::uint8_t> greys_of(const decoded_image& picture);
// The grey the decoder makes of a pixel's red, green and blue samples (8 or 16 bits each).
constexpr unsigned luminance(unsigned red, unsigned green, unsigned blue) {
    return (red * 77 + green * 150 + blue * 29) >> 8;
}

struct decode_result {
    std::optional<decoded_image> image;
    refusal reason = refusal::none; // when there is no image
    // The same picture in colour, where it was asked for again so (load.h).
    std::optional<decoded_image> in_colour{};
};

// Decodes the bytes, whose pre-scan is `scan`, with the decoder's memory budget as it is set.
// Refused when the decoder fails or stops part way (not_an_image, or memory_budget when it
// wanted more than its budget), when pixels are missing from the input's end, or when the
// image has no pixels. The decoder is asked for the pixels as the scan's reading says; for their
// alpha too where the scan says they may have some; with `colour`, for their colours too.
decode_result decode_grey(std::span<const std::uint8_t> bytes, const prescan& scan,
                          bool colour = false);

} // namespace pindrel
