// The state that the box's handlers read, set before the box closes: how a run ends when the
// box stops it, and where the run is. Async-signal-safe to read, from any thread. This is the
// program's only process-wide state besides the decoder's memory budget.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace pindrel::platform::box_state {

void set_exits(const box_exit& on_fault, const box_exit& on_cpu_time);

enum class reason { fault, cpu_time };
std::string_view message(reason why);
int status(reason why);

enum class stage { not_started, decoding, over };
void set_stage(stage now);
stage current_stage();

// The process that names the run's files into place, and the socket it is told by (POSIX:
// posix_files.cpp): a run the box ends lets it go, and waits for it to remove them.
struct namer {
    int process = -1;
    int socket = -1;
};
void set_namer(namer n);
namer current_namer();

} // namespace pindrel::platform::box_state
