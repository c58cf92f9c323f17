// The decoding front: opens the input, refuses what the decoder mishandles or what cannot
// hold the pixels it claims, and decodes the rest in the decoder's box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "decode/decode.h"

namespace pindrel {

struct decode_options {
    // Refuse the inputs the decoder is known to mishandle, and read PIC and 16-bit PNM files
    // the way that avoids its faults (decoder_faults.h, decode.h). Only a test build turns
    // this off, to show that the box alone ends such runs cleanly.
    bool avoid_known_faults = true;
};

struct load_result {
    std::optional<decoded_image> image; // empty: the input cannot be read as an image
    bool box_failed = false;            // the box could not be set up; nothing was decoded
};

// A fault while decoding, or running out of processor time, ends the process: it writes
// `fault_message` to standard error and exits with `fault_status`. The box stays closed for
// the rest of the run.
load_result load_image(const std::string& path, std::string_view fault_message, int fault_status,
                       decode_options options = {});

} // namespace pindrel
