// Why an input was not converted. Inside the program a refusal carries its reason; the
// command line turns every reason into its one message.
#pragma once

#include <cstdint>
#include <string_view>

#include "prescan/prescan.h"

namespace pindrel {

enum class refusal : std::uint8_t {
    none,
    cannot_read,        // missing, unreadable, a directory, or too large to read
    empty,              // no bytes at all
    not_an_image,       // no format the decoder reads, or the decoder failed on it
    claim_beyond_bytes, // a header that claims more pixels than its file's bytes could hold
    // The decoder's known faults (prescan.h), found before it sees the input.
    jpeg_huffman_overrun,
    jpeg_undefined_table,
    hdr_runs_past_end,
    pnm_number_overflow,
    bmp_unread_palette_entry,
    memory_budget,  // the decoder wanted more memory than the input's budget
    missing_pixels, // cut inside its pixels: the decoder read past the end for them
    no_pixels,      // decoded with a width or a height of 0
    no_sandbox,     // the box could not be closed; nothing was decoded
    // A crash while decoding, or decoding beyond its processor time, is no refusal: the box
    // ends the run with its own exits (platform.h).
};

constexpr refusal refusal_for(decoder_fault fault) {
    switch (fault) {
    case decoder_fault::jpeg_huffman_overrun:
        return refusal::jpeg_huffman_overrun;
    case decoder_fault::jpeg_undefined_table:
        return refusal::jpeg_undefined_table;
    case decoder_fault::hdr_runs_past_end:
        return refusal::hdr_runs_past_end;
    case decoder_fault::pnm_number_overflow:
        return refusal::pnm_number_overflow;
    case decoder_fault::bmp_unread_palette_entry:
        return refusal::bmp_unread_palette_entry;
    case decoder_fault::none:
        break;
    }
    return refusal::none;
}

// For test output and the fuzzer's reports.
std::string_view name_of(refusal reason);

} // namespace pindrel
