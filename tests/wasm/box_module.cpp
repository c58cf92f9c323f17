// A module for the WebAssembly box tests (wasm_box_test.cpp), run by the host in the tool's
// place: it closes the box as the tool does, then does what its first argument names. Its exits
// are told apart from the tool's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Busy for that long by the wall clock.
void spin_for(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    const std::string what = argc >= 2 ? argv[1] : ""; // the page gives an array name too
    if (!pindrel::platform::close_box(
            {1000ms, {"the box ended the run\n", 42}, {"the run is out of time\n", 43}})) {
        return 99;
    }
    pindrel::platform::set_decoding(what != "trap-after-decoding");
    if (what == "trap" || what == "trap-after-decoding") {
        __builtin_trap();
    }
    if (what == "spin") { // beyond the budget
        spin_for(10s);
    }
    if (what == "stopped-spin") { // within it, when a stop by the test takes most of it
        spin_for(1500ms);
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
    pindrel::platform::set_decoding(false);
    return 0;
}
