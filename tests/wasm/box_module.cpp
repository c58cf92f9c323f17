// A module for the WebAssembly box tests (wasm_box_test.cpp), run by the host in the tool's
// place: it closes the box as the tool does, then, as its decoding, does what its first
// argument names. Its exits are told apart from the tool's.
#include <wasi/api.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// The processor time the host says this process has used, in nanoseconds.
std::uint64_t processor_time() {
    __wasi_timestamp_t now = 0;
    return __wasi_clock_time_get(__WASI_CLOCKID_PROCESS_CPUTIME_ID, 1, &now) == 0 ? now : 0;
}

// Busy for that much processor time.
void spin_for(std::chrono::milliseconds time) {
    const std::uint64_t end =
        processor_time() + static_cast<std::uint64_t>(time.count()) * 1'000'000;
    while (processor_time() < end) {
    }
}

int act(const std::string& what) {
    using namespace std::chrono_literals;
    if (what == "trap") {
        __builtin_trap();
    }
    if (what == "spin") { // beyond the budget
        spin_for(10s);
    }
    if (what == "stopped-spin") { // within it, when a stop by the test takes longer than it
        spin_for(700ms);
    }
    if (what == "memory") { // beyond the module's maximum memory
        std::vector<void*> blocks;
        for (int i = 0; i < 64; ++i) {
            void* block = std::malloc(std::size_t{64} << 20);
            if (!block) {
                std::printf("refused after %d MiB\n", i * 64);
                return 0;
            }
            blocks.push_back(block);
        }
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    const std::string what = argc >= 2 ? argv[1] : ""; // the page gives an array name too
    pindrel::platform::box box({"the box ended the run\n", 42}, {"the run is out of time\n", 43});
    if (!box.close(1000ms)) {
        return 99;
    }
    int status = 0;
    auto decoding = [&] { status = what == "trap-after-decoding" ? 0 : act(what); };
    box.decode(decoding);
    if (what == "trap-after-decoding") {
        __builtin_trap();
    }
    return status;
}
