// Feeds arbitrary bytes through the tool's own conversion and report, as every front end runs
// them: the options read from their words, the pre-scan, the decoder under its memory budget,
// the encoding in every form, and the arrays written, with the output going nowhere. It runs
// without the box (processor time, fault handling, sandbox), so that a crash or hang in the
// decoder shows up here as a finding.
//
// The input's first two bytes choose the options, so that every option and combination is
// reached: byte 0's bits are --map, --1bpp, --sprites=8x16 and a first tile (byte 1) for the
// map; the rest is the image. (scripts/fuzz gives each seed image every combination.)
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "prescan/prescan.h"
#include "run/arguments.h"
#include "run/run.h"

namespace {

// Large images are valid inputs that only cost time; the tool's budgets cover them.
constexpr std::uint64_t max_fuzzed_pixels = std::uint64_t{1} << 20;

std::FILE* const nowhere = std::fopen("/dev/null", "w");

std::vector<std::string> option_words(std::uint8_t flags, std::uint8_t first_tile) {
    std::vector<std::string> words;
    if (flags & 1) {
        words.emplace_back("--map");
    }
    if (flags & 2) {
        words.emplace_back("--1bpp");
    }
    if (flags & 4) {
        words.emplace_back("--sprites=8x16");
    }
    if (flags & 8) {
        words.push_back("--first-tile=" + std::to_string(first_tile));
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return -1;
    }
    const std::span<const std::uint8_t> image(data + 2, size - 2);
    if (pindrel::prescan_input(image).pixels() > max_fuzzed_pixels) {
        return -1;
    }
    const auto read = pindrel::read_options(option_words(data[0], data[1]));
    if (read.wrong) {
        return -1; // misuse: nothing is converted
    }
    auto asked = pindrel::request_for("fuzzed", "tiles", read);
    asked.header_path = "fuzzed.h";
    const auto result = pindrel::convert_image(image, asked.options);
    pindrel::report(asked, result, nowhere, nowhere, nowhere);
    return 0;
}
