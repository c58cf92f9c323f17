// One conversion, from the image's path to the array text.
#pragma once

#include <cstdio>

#include "cli/arguments.h"
#include "decode/load.h"

namespace pindrel {

// Exit statuses: a build that runs the tool must see a failed conversion.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

// Decodes the image in its box, checks it and writes the array to `out`. Failures are told
// in one message on `err`; all but a failed write are found before `out` is touched. Returns
// the exit status.
int convert(const command& cmd, std::FILE* out, std::FILE* err, decode_options options = {});

} // namespace pindrel
