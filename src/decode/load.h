// The decoding front: from the input's bytes to a grey picture, refusing what the decoder
// mishandles or what cannot hold the pixels it claims, and decoding the rest in its box.
#pragma once

#include <cstdint>
#include <span>

#include "decode/decode.h"
#include "platform/platform.h"

namespace pindrel {

struct load_options {
    // The box's process guards (platform.h): processor time, the handling of faults, the
    // sandbox. Without them (the fuzzer, the in-process tests), the pre-scan's checks and the
    // decoder's memory budget still hold.
    bool process_guards = true;
    platform::box_exit on_fault;
    platform::box_exit on_cpu_time;
    // Refuse the inputs the decoder is known to mishandle, and read PIC and 16-bit PNM files
    // the way that avoids its faults. Only tests turn this off, to show that the box alone
    // ends such runs cleanly.
    bool avoid_known_faults = true;
};

// For the fuzzer and the tests that decode in process.
inline const load_options without_process_guards{false, {}, {}, true};

// With the process guards, the box stays closed for the rest of the run, and a fault or the
// processor time spent while decoding ends the process with the exits given.
decode_result load_image(std::span<const std::uint8_t> bytes, const load_options& options);

} // namespace pindrel
