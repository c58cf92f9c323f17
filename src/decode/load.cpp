#include "decode/load.h"

#include "decode/box_state.h"
#include "decode/decoder_faults.h"
#include "decode/header.h"
#include "decode/limits.h"
#include "platform/platform.h"

namespace pindrel {

load_result load_image(const std::string& path, std::string_view fault_message, int fault_status,
                       decode_options options) {
    auto input = open_input(path);
    if (!input) {
        return {};
    }
    const image_header header = read_header(*input);
    const decode_limits limits = limits_for(header, input->size);
    if (!limits.claim_fits || (options.avoid_known_faults && known_decoder_fault(*input, header))) {
        return {};
    }
    box_state::set_fault_exit(fault_message, fault_status);
    const int descriptor = input->file ? fileno(input->file.get()) : -1;
    if (!platform::close_box({limits.cpu_time, descriptor})) {
        return {std::nullopt, true};
    }
    box_state::set_memory_budget(limits.memory_bytes);
    box_state::set_decoding(true);
    auto image = decode_grey(*input, header, options.avoid_known_faults);
    box_state::set_decoding(false);
    return {std::move(image), false};
}

} // namespace pindrel
