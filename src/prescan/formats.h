// The decoder's formats, in the order it tries them, and what each lets a file claim and the
// decoder hold. The README's table shows these same figures, and why; a test holds it to them.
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
    // The most pixels one byte of a file can yield: a header that claims more than its file's
    // bytes could hold is missing pixels by definition. (The README says why, format by format.)
    std::uint64_t pixels_per_byte;
    // What the decoder may hold at once per pixel claimed: some more than the most that
    // bench/decoder-memory has measured (the README gives those figures).
    std::uint64_t bytes_per_pixel;
};

inline constexpr std::array<format_facts, format_count> decoder_formats{{
    {image_format::png, "PNG", 8256, 40},
    {image_format::bmp, "BMP", 8, 8},
    {image_format::gif, "GIF", 2136, 16},
    {image_format::psd, "PSD", 64, 8},
    {image_format::pic, "PIC", 16384, 8},
    // A 4x4-block MCU pads each side to 32 pixels; the claim is padded the same way.
    {image_format::jpeg, "JPEG", 512, 20},
    {image_format::pnm, "PNM", 1, 8},
    {image_format::hdr, "HDR", 16, 8},
    {image_format::tga, "TGA", 64, 8},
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
