// Decoding the input's bytes to 8-bit grey, and where asked, to each pixel's alpha.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "decode/refusal.h"
#include "prescan/prescan.h"

namespace pindrel {

struct decoded_image {
    struct release {
        void operator()(std::uint8_t* pixels) const;
    };
    std::unique_ptr<std::uint8_t, release> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> alpha_values; // empty when every pixel is opaque
    // Where asked for (decode_grey's `colour`): width * height colours, made without first
    // being cleared, which costs as much again for a large picture.
    std::unique_ptr<std::uint16_t[]> colour_values;
    // Where colours are: for each Game Boy Color colour, the 8-bit colour (0xRRGGBB) of the first
    // pixel, in raster order, that has it, or none (no_colour), so that a palette can be written
    // as the artist picked its colours.
    std::vector<std::uint32_t> first_colours;
    static constexpr std::uint32_t no_colour = 0xFFFFFFFF;

    // width * height grey values, rows from the top, each row from the left.
    std::span<const std::uint8_t> grey() const {
        return {pixels.get(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height)};
    }
    // Each pixel's alpha, in the same order (0 see-through, 255 opaque); empty when every
    // pixel is opaque.
    std::span<const std::uint8_t> alpha() const { return alpha_values; }
    // Where asked for, each pixel's Game Boy Color colour (encode/grey_image.h), in the same
    // order; empty otherwise.
    std::span<const std::uint16_t> colours() const {
        return colour_values ? std::span<const std::uint16_t>(colour_values.get(), grey().size())
                             : std::span<const std::uint16_t>();
    }
};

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
