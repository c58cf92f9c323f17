// WebAssembly (wasm32-wasi): the module sees no file system at all. Its host (npm/lib/) hands
// it the image as its standard input, already open for reading, and keeps the box: the host
// counts the processor time, and ends a run whose decoding traps, with the exits given here.
// What the host offers besides WASI comes in as the imports of the module "pindrel".

#include <cstdint>

#include "platform/platform.h"

extern "C" {
// Starts counting the processor time that decoding may use, from now; the exits are copied.
__attribute__((import_module("pindrel"), import_name("close_box"))) int
pindrel_close_box(std::int64_t cpu_milliseconds, const char* fault_message,
                  std::size_t fault_length, int fault_status, const char* time_message,
                  std::size_t time_length, int time_status);
__attribute__((import_module("pindrel"), import_name("set_decoding"))) void
pindrel_set_decoding(int decoding);
// 1 when the host's paths may separate folders with a backslash too (Windows).
__attribute__((import_module("pindrel"), import_name("backslash_paths"))) int
pindrel_backslash_paths();
}

namespace pindrel::platform {

void prepare_process() {
    // The host's streams carry bytes unchanged.
}

std::string_view folder_separators() {
    return pindrel_backslash_paths() ? "/\\" : "/";
}

// The image the command line names is the one the host opened: standard input.
std::FILE* open_for_reading(const std::string&) {
    return stdin;
}

bool close_box(const box_rules& rules) {
    return pindrel_close_box(rules.cpu_time.count(), rules.on_fault.message.data(),
                             rules.on_fault.message.size(), rules.on_fault.status,
                             rules.on_cpu_time.message.data(), rules.on_cpu_time.message.size(),
                             rules.on_cpu_time.status) == 1;
}

void set_decoding(bool decoding) {
    pindrel_set_decoding(decoding ? 1 : 0);
}

} // namespace pindrel::platform
