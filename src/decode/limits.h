// What decoding an input may take, worked out from its pre-scan and its size before the
// decoder starts.
#pragma once

#include <chrono>
#include <cstdint>

#include "prescan/prescan.h"

namespace pindrel {

struct decode_limits {
    // False when the header claims more pixels than the input's bytes could hold in its
    // format: the file is missing pixels, and the decoder would fill memory for nothing. (Of a
    // GIF, the first frame must fit its bytes, and its screen is bounded: see limits.cpp.)
    bool claim_fits = true;
    std::uint64_t memory_bytes = 0;        // the most the decoder may hold at once
    std::chrono::milliseconds cpu_time{0}; // the processor time decoding may use
};

// The channels asked for count: where the scan says the pixels may have alpha, the decoder hands
// it over too, a byte more a pixel; with `colour`, red, green, blue and alpha, three more.
decode_limits limits_for(const prescan& scan, std::uint64_t input_size, bool colour = false);

} // namespace pindrel
