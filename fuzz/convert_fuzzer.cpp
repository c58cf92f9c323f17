// Feeds arbitrary bytes through the tool's own conversion (convert_image, as every front end
// runs it, and the array text written from it): the pre-scan, the decoder under its memory
// budget, the encoding and the output, with the output going nowhere. It runs without the
// box (processor time, fault handling, sandbox), so that a crash or hang in the decoder shows
// up here as a finding.
#include <cstdint>
#include <cstdio>

#include "convert/convert.h"
#include "output/c_array.h"
#include "prescan/prescan.h"

namespace {

// Large images are valid inputs that only cost time; the tool's budgets cover them.
constexpr std::uint64_t max_fuzzed_pixels = std::uint64_t{1} << 20;

std::FILE* const nowhere = std::fopen("/dev/null", "w");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (size == 0 || pindrel::prescan_input(bytes).pixels() > max_fuzzed_pixels) {
        return -1;
    }
    const auto result = pindrel::convert_image(bytes);
    if (result.what == pindrel::conversion::outcome::converted) {
        pindrel::write_c_array(nowhere, "tiles", result.tiles);
    }
    return 0;
}
