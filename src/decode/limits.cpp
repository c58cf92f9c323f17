#include "decode/limits.h"

#include <algorithm>

namespace pindrel {

namespace {

// Processor time: 3 s whatever the image, plus 250 ns for each pixel the header claims,
// some 20 times the decoder's slowest rate.
constexpr std::chrono::milliseconds base_cpu_time{3000};
constexpr double cpu_ns_per_pixel = 250;

// Memory: what the decoder's own buffers need, per pixel the header claims, plus the
// compressed data it may collect (a PNG's data chunks, in a buffer that doubles as it grows)
// and a margin for its tables. bench/decoder-memory measures the need of every format and
// depth; the figures here are the most it found (a decoder of 4x4-block JPEG MCUs pads each
// side to 32 pixels, counted too), with room to spare:
//   PNG 28 (16-bit RGBA, interlaced), JPEG 10 (progressive, 3 full-size components; a 4th
//   adds 3), GIF 10, PNM 6 (16-bit RGB), BMP, PSD and HDR 5, TGA 5 (32 bits), PIC 4.
constexpr std::uint64_t fixed_margin = std::uint64_t{1} << 20;

std::uint64_t bytes_per_pixel(image_format format) {
    switch (format) {
    case image_format::png:
        return 40;
    case image_format::jpeg:
        return 20;
    case image_format::gif:
        return 16;
    case image_format::bmp:
    case image_format::psd:
    case image_format::pic:
    case image_format::pnm:
    case image_format::hdr:
    case image_format::tga:
        return 8;
    case image_format::none:
        return 0;
    }
    return 0;
}

std::uint64_t padded_pixels(const image_header& header) {
    const auto pad = [](std::uint64_t side) {
        return std::min<std::uint64_t>(side + 31, std::uint64_t{1} << 32) / 32 * 32;
    };
    return pad(header.width) * pad(header.height);
}

} // namespace

std::uint64_t max_pixels_per_byte(image_format format) {
    switch (format) {
    case image_format::png:
        return 8 * 1032; // 1-bit samples; deflate's longest match, 258 bytes, in two 1-bit codes
    case image_format::bmp:
        return 8; // 1-bit samples, stored raw
    case image_format::gif:
        return 2136; // LZW: see README
    case image_format::psd:
        return 64; // a PackBits run: 128 samples of one channel from 2 bytes
    case image_format::pic:
        return 16384; // a mixed run: 65535 pixels of one channel from 4 bytes
    case image_format::jpeg:
        return 512; // an 8x8 block's coefficients in a 1-bit code, the least any scan holds
    case image_format::pnm:
        return 1; // 8-bit grey, stored raw
    case image_format::hdr:
        return 16; // a run of 127 from 2 bytes, in each of 4 channels
    case image_format::tga:
        return 64; // a run packet: 128 pixels of 8 bits from 2 bytes
    case image_format::none:
        return 0;
    }
    return 0;
}

decode_limits limits_for(const image_header& header, std::uint64_t input_size) {
    const std::uint64_t pixels = header.pixels();
    decode_limits limits;
    // Against overflow: no input holds anywhere near 2^44 bytes.
    const std::uint64_t size = std::min<std::uint64_t>(input_size, std::uint64_t{1} << 44);
    limits.claim_fits = pixels <= size * max_pixels_per_byte(header.format);
    const std::uint64_t counted = limits.claim_fits ? pixels : 0;
    const std::uint64_t padded = limits.claim_fits ? padded_pixels(header) : 0;
    limits.memory_bytes = fixed_margin + 2 * size + padded * bytes_per_pixel(header.format);
    limits.cpu_time = base_cpu_time + std::chrono::milliseconds(static_cast<std::int64_t>(
                                          cpu_ns_per_pixel * static_cast<double>(counted) / 1e6));
    return limits;
}

} // namespace pindrel
