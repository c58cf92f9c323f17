// Feeds arbitrary bytes through the checks before decoding, the decoder under its memory
// budget, and the whole conversion, with the output going nowhere. It runs without the box's
// process guards (processor time, fault signals, sandbox), so that a crash or hang in the
// decoder shows up here as a finding.
#include <cstdint>
#include <cstdio>

#include "decode/box_state.h"
#include "decode/decode.h"
#include "decode/decoder_faults.h"
#include "decode/header.h"
#include "decode/limits.h"
#include "encode/encode.h"
#include "output/c_array.h"

namespace {

// Large images are valid inputs that only cost time; the tool's budgets cover them.
constexpr std::uint64_t max_fuzzed_pixels = std::uint64_t{1} << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return -1;
    }
    pindrel::image_input input;
    input.bytes.assign(data, data + size);
    input.size = size;
    const auto header = pindrel::read_header(input);
    const auto limits = pindrel::limits_for(header, input.size);
    if (header.pixels() > max_fuzzed_pixels || !limits.claim_fits ||
        pindrel::known_decoder_fault(input, header)) {
        return -1;
    }
    pindrel::box_state::set_memory_budget(limits.memory_bytes);
    const auto image = pindrel::decode_grey(input, header);
    if (image && (image->width & 7) == 0 && (image->height & 7) == 0) {
        if (const auto indices = pindrel::build_color_indices(image->view())) {
            std::FILE* out = std::fopen("/dev/null", "w");
            pindrel::write_c_array(out, "tiles",
                                   pindrel::pack_tiles(*indices, image->width, image->height));
            std::fclose(out);
        }
    }
    return 0;
}
