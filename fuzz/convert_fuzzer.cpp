// Feeds arbitrary bytes through the tool's own conversion and report, as every front end runs
// them: the options read from their words, the pre-scan, the decoder under its memory budget,
// the encoding in every form, and the arrays written, with the output going nowhere. It runs
// without the box (processor time, fault handling, sandbox), so that a crash or hang in the
// decoder shows up here as a finding.
//
// The input's first two bytes choose the options, so that every option and combination is
// reached. Byte 0's bits: --map, --1bpp, --sprites=8x16, --first-tile (byte 1's number),
// --transparent, --greys (a list byte 1 picks), --metasprites (a frame size byte 1 picks, its
// top bits --pivot=0,0 and --flips), --tileset (the image itself); byte 1's bit 4, --bank (a
// bank its low bits pick); byte 1's bit 5, --cgb (and --flips where there is a map), where byte
// 0's bits for --1bpp and --greys mean --palettes (the image itself, as an image or raw bytes)
// and --palette-base (byte 1's low bits); byte 1's top bit, with --transparent and without
// --metasprites, a key colour. The rest is the image. Every output is written: the source, the
// header and the raw tiles, map, attributes and palettes.
// (scripts/fuzz gives each seed image a set of combinations.)
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "prescan/prescan.h"
#include "run/arguments.h"
#include "run/run.h"

namespace {

// Large images are valid inputs that only cost time; the tool's budgets cover them.
constexpr std::uint64_t max_fuzzed_pixels = std::uint64_t{1} << 20;

std::FILE* const nowhere = std::fopen("/dev/null", "w");

std::vector<std::string> option_words(std::uint8_t flags, std::uint8_t pick) {
    std::vector<std::string> words;
    const bool cgb = (pick & 32) != 0;
    if (flags & 1) {
        words.emplace_back("--map");
    }
    if ((flags & 2) && !cgb) {
        words.emplace_back("--1bpp");
    }
    if (flags & 4) {
        words.emplace_back("--sprites=8x16");
    }
    if (flags & 8) {
        words.push_back("--first-tile=" + std::to_string(pick));
    }
    if (flags & 16) {
        words.emplace_back((pick & 128) && !(flags & 64) ? "--transparent=#808080" : "--transparent");
    }
    if ((flags & 32) && !cgb) { // 1 to 4 of the four greys, from one of them on
        const char* const greys[] = {"0", "85", "170", "255"};
        std::string list;
        for (int k = 0; k <= (pick >> 2 & 3); ++k) {
            list.append(k ? "," : "").append(greys[(pick + k) & 3]);
        }
        words.push_back("--greys=" + list);
    }
    if (flags & 64) { // frames of 8 to 32 pixels each way
        const int high = (flags & 4) ? 16 : 8;
        words.push_back("--metasprites=" + std::to_string(8 * (1 + (pick & 3))) + "x" +
                        std::to_string(high * (1 + (pick >> 2 & 3))));
        if (pick & 64) {
            words.emplace_back("--pivot=0,0");
        }
        if (pick & 128) {
            words.emplace_back("--flips");
        }
    }
    if (flags & 128) {
        words.emplace_back("--tileset=itself");
    }
    if (pick & 16) {
        words.push_back("--bank=" + std::to_string(1 + (pick & 15)));
    }
    if (cgb) {
        words.emplace_back("--cgb");
        if ((flags & 1) && !(flags & 64)) {
            words.emplace_back("--flips");
        }
        if (flags & 2) {
            words.emplace_back("--palettes=itself");
        }
        if (flags & 32) {
            words.push_back("--palette-base=" + std::to_string(pick & 7));
        }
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
    const auto itself = [&image](const std::string& path) {
        return path.empty() ? std::nullopt : std::optional(image);
    };
    const auto result = pindrel::convert_image(image, asked.options, {},
                                               itself(asked.tileset_path),
                                               itself(asked.given_palettes_path));
    pindrel::report(asked, result,
                    {nowhere, nowhere, nowhere, asked.options.map ? nowhere : nullptr, nowhere,
                     nowhere, nowhere},
                    nowhere);
    return 0;
}
