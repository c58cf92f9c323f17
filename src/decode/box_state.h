// The process-wide state of the decoder's box: the decoder's memory budget, which its
// allocator hooks read, and what a fault while decoding writes, which signal and exception
// handlers read. This is the program's only global state; everything else is passed along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pindrel::box_state {

// Memory the decoder may hold at once, in bytes; allocations beyond it fail. Unlimited
// until set.
void set_memory_budget(std::uint64_t bytes);
std::uint64_t memory_in_use();
// The most the decoder has held at once since the budget was last set.
std::uint64_t memory_peak();

// While decoding, a fault ends the run by writing `message` to standard error and exiting
// with `status`. The message is copied; a longer one is cut at its limit.
void set_fault_exit(std::string_view message, int status);
void set_decoding(bool decoding);

// For the handlers: async-signal-safe, no allocation; may be read from any thread.
bool decoding();
bool decoding_over(); // decoding started and has ended
std::string_view fault_message();
int fault_status();

} // namespace pindrel::box_state
