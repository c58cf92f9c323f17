#include "decode/load.h"

#include "decode/decoder_memory.h"
#include "decode/limits.h"

namespace pindrel {

decode_result load_image(std::span<const std::uint8_t> bytes, const load_options& options) {
    const prescan scan = prescan_input(bytes);
    if (scan.format == image_format::none) {
        return {std::nullopt, refusal::not_an_image};
    }
    if (options.avoid_known_faults && scan.fault != decoder_fault::none) {
        return {std::nullopt, refusal_for(scan.fault)};
    }
    const decode_limits limits = limits_for(scan, bytes.size());
    if (!limits.claim_fits) {
        return {std::nullopt, refusal::claim_beyond_bytes};
    }
    if (options.process_guards &&
        !platform::close_box({limits.cpu_time, options.on_fault, options.on_cpu_time})) {
        return {std::nullopt, refusal::no_sandbox};
    }
    decoder_memory::set_budget(limits.memory_bytes);
    platform::set_decoding(true);
    auto result = decode_grey(bytes, scan, options.avoid_known_faults);
    platform::set_decoding(false);
    return result;
}

} // namespace pindrel
