// What decoding an input may take, worked out from its header and its size before the
// decoder starts.
#pragma once

#include <chrono>
#include <cstdint>

#include "decode/header.h"

namespace pindrel {

struct decode_limits {
    // False when the header claims more pixels than the input's bytes could hold in its
    // format: the file is missing pixels, and the decoder would fill memory for nothing.
    bool claim_fits = true;
    std::uint64_t memory_bytes = 0;        // the most the decoder may hold at once
    std::chrono::milliseconds cpu_time{0}; // the processor time decoding may use
};

// The most pixels one byte of a file in the format can yield.
std::uint64_t max_pixels_per_byte(image_format format);

decode_limits limits_for(const image_header& header, std::uint64_t input_size);

} // namespace pindrel
