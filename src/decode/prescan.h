// What an input is before the decoder sees it: which format the decoder will read it as, the
// size its header claims, and whether it would lead the decoder into one of its known faults.
// A pure function over the bytes: it reads each header as the decoder does (byte_cursor.h), in
// the decoder's order of trying formats. A fault is found only where the decoder's version has
// it (decoder_version.h).
#pragma once

#include <cstdint>
#include <span>

#include "decode/decoder_version.h"
#include "decode/formats.h"

namespace pindrel {

// Inputs on which the decoder, left to itself, corrupts memory, never ends, or relies on
// arithmetic that C leaves undefined: each in the versions decoder_version.h says.
enum class decoder_fault : std::uint8_t {
    none,
    jpeg_huffman_overrun, // a Huffman table of more than 256 codes overruns its code tables
    jpeg_undefined_table, // a scan decodes with a Huffman table never defined: it reads them
                          // uninitialised, and indexes with what it finds there
    hdr_runs_past_end,    // run-length data ends early: the decoder reads zero counts forever
    pnm_number_overflow,  // a header number beyond an int overflows the decoder's int
};

struct prescan {
    image_format format = image_format::none;
    // As the header states them, as the decoder reads them; 0 when it does not say. A GIF
    // claims its whole screen (see prescan_gif.cpp).
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    bool wide_samples = false; // PNM with 16-bit samples
    decoder_fault fault = decoder_fault::none;

    // Saturates rather than wrapping around.
    std::uint64_t pixels() const {
        return width != 0 && height > UINT64_MAX / width ? UINT64_MAX : width * height;
    }
};

prescan prescan_input(std::span<const std::uint8_t> bytes,
                      const decoder_version& decoder = compiled_decoder);

} // namespace pindrel
