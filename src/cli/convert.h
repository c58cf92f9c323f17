// One conversion, from the image to the array text, and what becomes of a failure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "cli/arguments.h"
#include "decode/load.h"

namespace pindrel {

// Exit statuses: a build that runs the tool must see a failed conversion.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;
// The reader of standard output went away before the array was written (`pindrel ... | head`):
// the run ends without a word, with the status a shell shows for a program that SIGPIPE ends.
inline constexpr int exit_reader_gone = 128 + 13;

// How a conversion ended. A refused input carries the decoding front's reason.
struct outcome {
    enum kind {
        converted,
        refused,
        width_not_multiple,
        height_not_multiple,
        too_many_colors,
        unable_to_write,
        reader_gone // a broken pipe
    };
    kind what = converted;
    refusal reason = refusal::none;
};

// The bytes of an image to the array `name` on `out`, as a run makes it. Everything but a
// failed write is found before `out` is touched.
outcome convert_bytes(std::span<const std::uint8_t> bytes, std::string_view name, std::FILE* out,
                      const load_options& options);

// A whole run's conversion: reads the image the command names, converts it to `out`, and
// tells a failure in one message on `err`. Returns the exit status.
int convert(const command& cmd, std::FILE* out, std::FILE* err, bool avoid_known_faults = true);

} // namespace pindrel
