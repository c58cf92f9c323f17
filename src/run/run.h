// One run of a front end, from what it asks to its exit status: the help text, or the conversion
// of one image to its arrays on `out`, or one message on `err`. The command line runs it on its
// arguments; the web page's module runs its parts on what the page hands in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "platform/platform.h"
#include "run/arguments.h"

namespace pindrel {

// Exit statuses: a build that runs the tool must see a failed conversion.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;
// The reader of standard output went away before the array was written (`pindrel ... | head`):
// the run ends without a word, with the status a shell shows for a program that SIGPIPE ends.
inline constexpr int exit_reader_gone = 128 + 13;

// `args` is the whole command line, the program's name first; it may be empty.
int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The bytes of the files a request reads, each none where it could not be read: the image, its
// tileset and the palettes given, where the request names them.
struct request_bytes {
    std::optional<std::span<const std::uint8_t>> image;
    std::optional<std::span<const std::uint8_t>> tileset;
    std::optional<std::span<const std::uint8_t>> palettes; // given (--palettes)
};

// The conversion of the images a request names, given their bytes: decoded in a box made for
// it, which ends a run it stops as a file that cannot be opened, and lets the run go on writing
// `files`.
conversion convert_request(const request& asked, const request_bytes& bytes,
                           const platform::output_files* files = nullptr);

// Misuse, told on `err`. Returns the exit status.
int tell_misuse(const problem& wrong, std::FILE* err);

// Where a conversion's outputs go, each where it is asked for: the C source, the header, the raw
// tile, map, attribute and palette bytes, and the ROM that shows them.
struct output_streams {
    std::FILE* source = nullptr;
    std::FILE* header = nullptr;
    std::FILE* tiles = nullptr;
    std::FILE* map = nullptr;
    std::FILE* attributes = nullptr;
    std::FILE* palettes = nullptr;
    std::FILE* rom = nullptr;
};

// A conversion's end: each of its outputs on its stream, and a note on `err` where there is one;
// or the one message on `err`. Returns the exit status.
int report(const request& asked, const conversion& result, const output_streams& to,
           std::FILE* err);

// The image a request names, given its bytes, converted and written where the request says:
// the C source on `out` or, with --output, to its file (and nowhere, where only raw files are
// asked for); the header and the raw files each to its file. The files are written whole and
// named into place only when the conversion succeeds, all of them or none. Returns the exit
// status.
int convert_and_write(const request& asked, const request_bytes& bytes, std::FILE* out,
                      std::FILE* err);

} // namespace pindrel
