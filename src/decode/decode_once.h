// One run of the decoder over the bytes. Used by decode_grey (decode.cpp).
#pragma once

#include "decode/decode.h"
#include "stb/decoder_glue.h"

namespace pindrel {

// Empty when the decoder fails. `decoding` says what it finds after the end, and tells whether
// it looked there, and whether it recorded a failure on the way.
// With `colour`, the pixels' Game Boy Color colours too.
std::optional<decoded_image> decode_once(std::span<const std::uint8_t> bytes, const prescan& scan,
                                         bool with_alpha, bool colour, pindrel_decoding& decoding);

} // namespace pindrel
