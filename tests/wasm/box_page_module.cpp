// A module for the web page's box tests (tests/web/), loaded by the page's worker in place of
// the page's module: its conversion closes the box as the tool's does, then, as its decoding,
// does what the file's name says. Its exits are told apart from the tool's.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

extern "C" __attribute__((export_name("pindrel_room"))) std::uint8_t*
pindrel_room(std::size_t size) {
    return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

extern "C" __attribute__((export_name("pindrel_convert"))) void*
pindrel_convert(std::uint8_t*, std::size_t, char* file_name, std::size_t file_name_size, char*,
                std::size_t, std::uint8_t*, std::size_t) {
    using namespace std::chrono_literals;
    const std::string what(file_name, file_name_size);
    pindrel::platform::box box({"the box ended the run\n", 42}, {"the run is out of time\n", 43});
    if (box.close(1000ms)) {
        auto decoding = [&] {
            if (what == "trap") {
                __builtin_trap();
            }
            while (what == "spin") {
            }
        };
        box.decode(decoding);
    }
    std::abort(); // the page asks for nothing else
}
