// One conversion, from an image's bytes to its Game Boy tile bytes, and everything a front end
// shows of it: the command line writes its array or its message from this, the web page draws
// it, the fuzzers feed it any bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "decode/load.h"
#include "encode/encode.h"

namespace pindrel {

// How to convert. (Nothing to choose yet: one way.)
struct conversion_options {};

struct conversion {
    enum class outcome {
        converted,
        refused, // by the decoding front: `reason` says why, and there is no picture
        width_not_multiple,
        height_not_multiple,
        too_many_colors,
    };
    outcome what = outcome::refused;
    refusal reason = refusal::none;
    // The decoded picture, whatever became of it after decoding.
    std::optional<decoded_image> picture;
    // The tile bytes, when converted: 16 a tile, tiles in reading order.
    std::vector<std::uint8_t> tiles;

    grey_image image() const {
        return picture ? grey_image{picture->width, picture->height, picture->grey()} : grey_image{};
    }
    // How many of the picture's pixels hold each grey: counted when asked for, since only the
    // web page shows them.
    grey_counts greys() const { return count_greys(image().pixels); }
};

// `load` says how to decode: in which box, if any (decode/load.h).
conversion convert_image(std::span<const std::uint8_t> bytes,
                         const conversion_options& options = {}, const load_options& load = {});

} // namespace pindrel
