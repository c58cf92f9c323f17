// Holds the pre-scan against the decoder, for any bytes:
//  - the format it finds is the one the decoder's own tests find, in the decoder's order;
//  - the size it finds is the one the decoder's probe of that format reports, where the probe
//    reports one, and the one the decoder decodes, where it decodes;
//  - whenever it lets an input through, the decoder reaches none of its known faults: built
//    with the sanitizers, a fault here is a crash, and a decoder that never ends a timeout.
// A disagreement aborts with what the two found.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "convert/convert.h"
#include "stb/decoder_glue.h"
#include "stb/decoder_memory.h"

namespace {

// Large images are valid inputs that only cost time; the tool's budgets cover them.
constexpr std::uint64_t max_fuzzed_pixels = std::uint64_t{1} << 20;

void expect(bool held, const char* what, std::uint64_t ours, std::uint64_t decoders) {
    if (!held) {
        std::fprintf(stderr, "pre-scan and decoder disagree on the %s: %llu against %llu\n", what,
                     static_cast<unsigned long long>(ours),
                     static_cast<unsigned long long>(decoders));
        std::abort();
    }
}

// The probe reports a size as an int: a header's 32-bit field as it is, or a height that is
// negative for a BMP stored top-down, which the decoder and the pre-scan count as positive.
std::uint64_t as_probed(std::uint64_t ours, int probed) {
    return ours == static_cast<std::uint32_t>(probed)
               ? ours
               : static_cast<std::uint64_t>(std::llabs(probed));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto scan = pindrel::prescan_input(bytes);
    const int format = pindrel_decoder_format(data, static_cast<int>(size));
    expect(static_cast<int>(scan.format) == format, "format", static_cast<int>(scan.format),
           static_cast<unsigned>(format));

    // The format's own probe: where it fails, the decoder's chain of probes goes on to the
    // next format's, which is not the size the decoder decodes. Where the pre-scan finds a
    // fault, the decoder's own reading is what goes wrong.
    pindrel::decoder_memory::set_budget(UINT64_MAX);
    int width = 0;
    int height = 0;
    if (scan.format != pindrel::image_format::none && scan.fault == pindrel::decoder_fault::none &&
        pindrel_decoder_probe(data, static_cast<int>(size), format, &width, &height)) {
        expect(scan.width == as_probed(scan.width, width), "probed width", scan.width,
               as_probed(scan.width, width));
        expect(scan.height == as_probed(scan.height, height), "probed height", scan.height,
               as_probed(scan.height, height));
    }

    if (scan.format == pindrel::image_format::none || scan.fault != pindrel::decoder_fault::none ||
        scan.pixels() > max_fuzzed_pixels) {
        return 0;
    }
    const auto converted = pindrel::convert_image(bytes);
    if (const auto& picture = converted.picture) {
        expect(scan.width == static_cast<std::uint64_t>(picture->width), "decoded width",
               scan.width, static_cast<std::uint64_t>(picture->width));
        expect(scan.height == static_cast<std::uint64_t>(picture->height), "decoded height",
               scan.height, static_cast<std::uint64_t>(picture->height));
    }
    return 0;
}
