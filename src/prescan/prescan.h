// What an input is before the decoder sees it: which format the decoder will read it as, the
// size its header claims, and whether it would lead the decoder into one of its known faults.
// A pure function over the bytes: it reads each header as the decoder does (byte_cursor.h), in
// the decoder's order of trying formats. A fault is found only where the decoder's version has
// it (decoder_version.h).
#pragma once

#include <cstdint>
#include <span>

#include "prescan/decoder_version.h"
#include "prescan/formats.h"

namespace pindrel {

// Inputs on which the decoder, left to itself, corrupts memory, never ends, or relies on
// arithmetic that C leaves undefined: each in the versions decoder_version.h says.
enum class decoder_fault : std::uint8_t {
    none,
    jpeg_huffman_overrun,     // a Huffman table of more than 256 codes overruns its code tables
    jpeg_undefined_table,     // a scan decodes with a Huffman table never defined: it reads them
                              // uninitialised, and indexes with what it finds there
    hdr_runs_past_end,        // run-length data ends early: the decoder reads zero counts forever
    pnm_number_overflow,      // a header number beyond an int overflows the decoder's int
    bmp_unread_palette_entry, // an OS/2 1.x BMP's pixel of a palette entry the decoder does not
                              // read: it takes what the stack held there
};

// How the decoder is asked for the pixels: as grey, or, where asking for grey leads it into a
// fault, in the form it decodes the file to, made grey by the front (decode/decode_once.cpp):
//  - Softimage PIC, as RGBA: when the file is truncated, the reader hands a null buffer to its
//    grey conversion and crashes; asked for RGBA, it skips that conversion and fails cleanly.
//  - 16-bit PNM, in its own channels and 16 bits: the grey conversion treats the 16-bit samples
//    as bytes, and the reduction to 8 bits then reads past the end of the converted buffer.
enum class decoder_reading : std::uint8_t { grey, rgba, own_16_bit };

struct prescan {
    image_format format = image_format::none;
    // The picture's size as the header states it, as the decoder reads it; 0 when it does not
    // say. A GIF's picture is its whole screen.
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // A GIF's first frame, the only part of its screen that its bytes code (prescan/gif.cpp);
    // 0 when the decoder finds none.
    std::uint64_t frame_width = 0;
    std::uint64_t frame_height = 0;
    decoder_reading reading = decoder_reading::grey;
    decoder_fault fault = decoder_fault::none;
    // Whether the decoder may give the pixels an alpha below 255: never a JPEG's, a PNM's or an
    // HDR's; a PNG's where its header or a transparency chunk says so.
    bool may_have_alpha = false;

    std::uint64_t pixels() const { return product(width, height); }
    // The pixels the file's bytes must hold: the whole picture's, but for a GIF, its frame's.
    std::uint64_t coded_pixels() const {
        return format == image_format::gif ? product(frame_width, frame_height) : pixels();
    }

  private:
    // Saturates rather than wrapping around.
    static std::uint64_t product(std::uint64_t a, std::uint64_t b) {
        return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
    }
};

prescan prescan_input(std::span<const std::uint8_t> bytes,
                      const decoder_version& decoder = compiled_decoder);

} // namespace pindrel
