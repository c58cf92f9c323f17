// The decoding front: from the input's bytes to a grey picture, refusing what the decoder
// mishandles or what cannot hold the pixels it claims, and decoding the rest in its box.
#pragma once

#include <cstdint>
#include <span>

#include "decode/decode.h"
#include "platform/platform.h"

namespace pindrel {

struct load_options {
    // The run's box, closed here before the decoder reads a byte: from then on, a fault or the
    // processor time spent while decoding ends the process with the box's exits. Without one
    // (the fuzzers, the tests that decode in process), the pre-scan's checks and the decoder's
    // memory budget still hold.
    const platform::box* box = nullptr;
    // Refuse the inputs the decoder is known to mishandle, and read PIC and 16-bit PNM files
    // the way that avoids its faults. Only tests turn this off, to show that the box alone
    // ends such runs cleanly.
    bool avoid_known_faults = true;
};

decode_result load_image(std::span<const std::uint8_t> bytes, const load_options& options);

} // namespace pindrel
