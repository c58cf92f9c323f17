#include "decode/limits.h"

#include <algorithm>

namespace pindrel {

namespace {

// Processor time: 3 s whatever the image, plus 250 ns for each pixel the header claims,
// some 20 times the decoder's slowest rate.
constexpr std::chrono::milliseconds base_cpu_time{3000};
constexpr double cpu_ns_per_pixel = 250;

// Memory: what the decoder's own buffers need per pixel claimed (formats.h), plus the
// compressed data it may collect (a PNG's data chunks, in a buffer that doubles as it grows)
// and a margin for its tables.
constexpr std::uint64_t fixed_margin = std::uint64_t{1} << 20;

// A GIF's screen beyond its first frame costs no bytes: the decoder fills it in. It may be as
// large as the file's bytes could fill, or this large whatever the file (2048 x 2048), and no
// larger: a claim that nothing pays for does not make the budgets grow past this.
constexpr std::uint64_t unpaid_screen_pixels = std::uint64_t{1} << 22;

// A decoder of 4x4-block JPEG MCUs pads each side to 32 pixels: every format is counted so.
std::uint64_t padded_pixels(const prescan& scan) {
    const auto pad = [](std::uint64_t side) {
        return std::min<std::uint64_t>(side + 31, std::uint64_t{1} << 32) / 32 * 32;
    };
    return pad(scan.width) * pad(scan.height);
}

} // namespace

decode_limits limits_for(const prescan& scan, std::uint64_t input_size, bool colour) {
    const format_facts* facts = facts_of(scan.format);
    const std::uint64_t pixels_per_byte = facts ? facts->pixels_per_byte : 0;
    const std::uint64_t channels_beyond_grey = colour ? 3 : scan.may_have_alpha ? 1 : 0;
    const std::uint64_t bytes_per_pixel = facts ? facts->bytes_per_pixel + channels_beyond_grey : 0;
    const std::uint64_t pixels = scan.pixels();
    decode_limits limits;
    // Against overflow: no input holds anywhere near 2^44 bytes.
    const std::uint64_t size = std::min<std::uint64_t>(input_size, std::uint64_t{1} << 44);
    const std::uint64_t paid = size * pixels_per_byte;
    limits.claim_fits =
        scan.coded_pixels() <= paid && pixels <= std::max(paid, unpaid_screen_pixels);
    const std::uint64_t counted = limits.claim_fits ? pixels : 0;
    const std::uint64_t padded = limits.claim_fits ? padded_pixels(scan) : 0;
    limits.memory_bytes = fixed_margin + 2 * size + padded * bytes_per_pixel;
    limits.cpu_time = base_cpu_time + std::chrono::milliseconds(static_cast<std::int64_t>(
                                          cpu_ns_per_pixel * static_cast<double>(counted) / 1e6));
    return limits;
}

} // namespace pindrel
