// One run of the command line, from its arguments to its exit status: the help text, or the
// conversion of one image to the array on standard output, or one message on standard error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "convert/convert.h"

namespace pindrel {

// Exit statuses: a build that runs the tool must see a failed conversion.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;
// The reader of standard output went away before the array was written (`pindrel ... | head`):
// the run ends without a word, with the status a shell shows for a program that SIGPIPE ends.
inline constexpr int exit_reader_gone = 128 + 13;

// `args` is the whole command line, the program's name first; it may be empty.
// `avoid_known_faults` off is for a test build only (decode/load.h).
int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
        bool avoid_known_faults = true);
// The same, for a command line already read.
int run(const command& cmd, std::FILE* out, std::FILE* err, bool avoid_known_faults = true);

// The conversion of the image a command names, given its bytes, or none when it could not be
// read: decoded in a box made for it, which ends a run it stops as a file that cannot be opened.
conversion convert_command(const command& cmd, std::optional<std::span<const std::uint8_t>> bytes,
                           bool avoid_known_faults = true);

// A conversion's end, as the command line tells it: the array on `out`, or the one message on
// `err`. Returns the exit status.
int report(const command& cmd, const conversion& result, std::FILE* out, std::FILE* err);

} // namespace pindrel
