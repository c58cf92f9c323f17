// The decoding front: from the input's bytes to a grey picture, refusing what the decoder
// mishandles or what cannot hold the pixels it claims, and decoding the rest in its box.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "decode/decode.h"
#include "platform/platform.h"

namespace pindrel {

struct load_options {
    // The run's box, closed here before the decoder reads a byte: from then on, a fault or the
    // processor time spent while decoding ends the process with the box's exits. Without one
    // (the fuzzers, the tests that decode in process), the pre-scan's checks and the decoder's
    // memory budget still hold.
    platform::box* box = nullptr;
    // The files the run goes on writing once the box has closed (platform.h).
    const platform::output_files* files = nullptr;
    // Each pixel's colour too (decode.h), for the Game Boy Color.
    bool colour = false;
    // Asked of the first input's picture, once decoded without colour: whether every input is
    // to be decoded again, in colour (decode_result::in_colour), in the same box and within
    // the same processor time: a refusal's note can then say what the Game Boy Color makes
    // of it.
    std::function<bool(const decoded_image&)> again_in_colour{};
};

// Whether the inputs the decoder is known to mishandle are refused, and PIC and 16-bit PNM files
// read in the form that keeps it from its faults (prescan.h): always, but in the builds made for
// the tests that show the box alone ends such runs cleanly. The definition is a file of its own
// (avoid_known_faults.cpp) in the decoding library; those builds link their own first
// (tests/unchecked_faults.cpp), so that the library's is never pulled in.
extern const bool avoid_known_faults;

decode_result load_image(std::span<const std::uint8_t> bytes, const load_options& options);

// Several inputs, in order, in one box: each is judged before any is decoded (a refusal of one
// decodes none), then decoded under its own memory budget, the processor time decoding may take
// being the sum of theirs. A failure to decode one leaves the rest undecoded.
std::vector<decode_result> load_images(std::span<const std::span<const std::uint8_t>> inputs,
                                       const load_options& options);

} // namespace pindrel
