// One conversion, from the opened image to the array text.
#pragma once

#include <cstdio>
#include <ostream>

#include "cli/arguments.h"
#include "cli/guard.h"

namespace pindrel {

// Exit statuses: a build that runs the tool must see a failed conversion.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

// Writes "cannot open" for the path to `err` and returns the failure status.
int report_unable_to_open(std::FILE* err, const std::string& path);

// Decodes the image in `file`, checks it and writes the array to `out`. Failures are told in
// one message on `err`; all but a failed write are found before `out` is touched. Returns the
// exit status.
int convert(std::FILE* file, const command& cmd, std::ostream& out, std::FILE* err,
            const decode_progress& progress);

} // namespace pindrel
