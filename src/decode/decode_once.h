// One run of the decoder over the bytes: decode.cpp. Used by missing_pixels.cpp.
#pragma once

#include "decode/decode.h"
#include "decode/decoder_glue.h"

namespace pindrel {

// Empty when the decoder fails. `beyond` says what it finds after the end, and tells whether
// it looked there.
std::optional<decoded_image> decode_once(std::span<const std::uint8_t> bytes, const prescan& scan,
                                         bool safe_readings, pindrel_beyond_end& beyond);

} // namespace pindrel
