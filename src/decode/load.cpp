#include "decode/load.h"

#include "decode/limits.h"
#include "stb/decoder_memory.h"

namespace pindrel {

decode_result load_image(std::span<const std::uint8_t> bytes, const load_options& options) {
    prescan scan = prescan_input(bytes);
    if (scan.format == image_format::none) {
        return {std::nullopt, refusal::not_an_image};
    }
    if (!avoid_known_faults) {
        scan.fault = decoder_fault::none;
        scan.reading = decoder_reading::grey;
    }
    if (scan.fault != decoder_fault::none) {
        return {std::nullopt, refusal_for(scan.fault)};
    }
    const decode_limits limits = limits_for(scan, bytes.size());
    if (!limits.claim_fits) {
        return {std::nullopt, refusal::claim_beyond_bytes};
    }
    if (options.box && !options.box->close(limits.cpu_time, options.files)) {
        return {std::nullopt, refusal::no_sandbox};
    }
    decoder_memory::set_budget(limits.memory_bytes);
    decode_result result;
    auto decode = [&] { result = decode_grey(bytes, scan); };
    if (options.box) {
        options.box->decode(decode);
    } else {
        decode();
    }
    return result;
}

} // namespace pindrel
