// The decoder's formats, in the order it tries them, and what each lets a file claim and the
// decoder hold. The README's tables and bench/decoder-memory show these same figures; a test
// holds the README to them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "prescan/format_list.h"

namespace pindrel {

#define PINDREL_ENUMERATOR(name) name,
enum class image_format : std::uint8_t { none, PINDREL_FORMATS(PINDREL_ENUMERATOR) };
#undef PINDREL_ENUMERATOR
#define PINDREL_ONE_MORE(name) +1
inline constexpr std::size_t format_count = 0 PINDREL_FORMATS(PINDREL_ONE_MORE);
#undef PINDREL_ONE_MORE

struct format_facts {
    image_format format;
    std::string_view name;
    // The most pixels one byte of a file can yield, and why: a header that claims more than its
    // file's bytes could hold is missing pixels by definition.
    std::uint64_t pixels_per_byte;
    std::string_view pixels_why;
    // What the decoder may hold at once per pixel claimed, and the most bench/decoder-memory
    // has measured, for the variant named.
    std::uint64_t bytes_per_pixel;
    double measured_bytes_per_pixel;
    std::string_view measured_on;
};

inline constexpr std::array<format_facts, format_count> decoder_formats{{
    {image_format::png, "PNG", 8256,
     "1-bit samples (8 a byte), and deflate's longest match, 258 bytes, in two 1-bit codes", 40,
     28.0, "16-bit RGBA, interlaced"},
    {image_format::bmp, "BMP", 8, "1-bit samples, stored raw", 8, 5.0, "32-bit"},
    {image_format::gif, "GIF", 2136,
     "LZW: each code one pixel longer than the last, widths growing as the decoder grows them, "
     "up to its 8192 entries (the average over a table's life, when every code is the longest)",
     16, 10.0, "any"},
    {image_format::psd, "PSD", 64, "a run of 128 pixels of one channel from 2 bytes", 8, 5.0,
     "raw 8- and 16-bit, PackBits"},
    {image_format::pic, "PIC", 16384, "a mixed run: 65535 pixels of one channel from 4 bytes", 8,
     4.0, "any"},
    // A 4x4-block MCU pads each side to 32 pixels; the claim is padded the same way.
    {image_format::jpeg, "JPEG", 512,
     "an 8 × 8 block in one 1-bit code, the least any scan spends on a block", 20, 10.0,
     "progressive 4:4:4"},
    {image_format::pnm, "PNM", 1, "8-bit grey, stored raw", 8, 6.0, "16-bit RGB"},
    {image_format::hdr, "HDR", 16, "a run of 127 from 2 bytes, in each of 4 channels", 8, 5.0,
     "run-length"},
    {image_format::tga, "TGA", 64, "a run of 128 pixels of 8 bits from 2 bytes", 8, 4.0,
     "palette, run-length RGB"},
}};

// One entry a format, in the decoder's order.
constexpr bool in_decoder_order() {
    for (std::size_t i = 0; i < decoder_formats.size(); ++i) {
        if (decoder_formats[i].format != static_cast<image_format>(i + 1)) {
            return false;
        }
    }
    return true;
}
static_assert(in_decoder_order(), "decoder_formats follows format_list.h");

// The facts of a format; null for none.
constexpr const format_facts* facts_of(image_format format) {
    for (const auto& facts : decoder_formats) {
        if (facts.format == format) {
            return &facts;
        }
    }
    return nullptr;
}

} // namespace pindrel
