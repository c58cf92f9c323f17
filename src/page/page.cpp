// The web page's module (web/): the command line's own conversion of an image's bytes, and all
// the page shows of it. Each function is an export the page's worker calls; the result is read
// through the functions below it, so that the page knows nothing of how it is laid out. The
// array text and the message go to the module's standard output and error, as the command
// line writes them; the page's worker keeps the box.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/run.h"
#include "input/input.h"

#define PINDREL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// Off only in a build for the tests, to show that the page's box alone ends such runs.
#ifdef PINDREL_UNCHECKED_PAGE
constexpr bool avoid_known_faults = false;
#else
constexpr bool avoid_known_faults = true;
#endif

struct page_result {
    pindrel::command cmd;
    std::string default_name; // the name the command line gives the file
    pindrel::conversion conversion;
    pindrel::grey_counts greys{};
    int status = 0;
};

} // namespace

// Room for `size` bytes, which the page writes there and hands to pindrel_convert.
PINDREL_EXPORT(pindrel_room) std::uint8_t* pindrel_room(std::size_t size) {
    return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

// `pindrel [OPTIONS] FILE NAME` on the image's bytes, `file_name` for FILE; NAME is
// `array_name` when `named`, or the name the command line gives FILE; OPTIONS are the
// command line's, each ended by a NUL, in `options`. Frees the four blocks it is given. The
// result is the page's until it frees it; a command line the tool would not convert (an
// option it cannot take) is told as the tool tells it, with no picture.
PINDREL_EXPORT(pindrel_convert)
page_result* pindrel_convert(std::uint8_t* bytes, std::size_t size, char* file_name,
                             std::size_t file_name_size, char* array_name,
                             std::size_t array_name_size, int named, char* options,
                             std::size_t options_size) {
    const std::string file(file_name, file_name_size);
    const std::string default_name = pindrel::default_array_name(file);
    const std::string name = named ? std::string(array_name, array_name_size) : default_name;
    std::vector<std::string> args{"pindrel"};
    for (std::size_t at = 0; at < options_size;) {
        const std::size_t end = std::string_view(options + at, options_size - at).find('\0');
        args.emplace_back(options + at, end == std::string_view::npos ? options_size - at : end);
        at += args.back().size() + 1;
    }
    if (args.size() > 1) {
        args.emplace_back("--"); // the file's name is never an option
    }
    args.insert(args.end(), {file, name});
    std::free(file_name);
    std::free(array_name);
    std::free(options);
    auto* result = new page_result{pindrel::parse_arguments(args), default_name, {}, {}, 0};
    if (result->cmd.what != pindrel::action::convert) {
        std::free(bytes);
        result->status = pindrel::run(result->cmd, stdout, stderr);
        return result;
    }
    // What the tool cannot read comes as no bytes (a folder, or a file larger than it reads,
    // which the page does not read).
    const bool readable = size > 0 && size <= pindrel::max_input_size;
    result->conversion = pindrel::convert_command(
        result->cmd,
        readable ? std::optional(std::span<const std::uint8_t>(bytes, size)) : std::nullopt,
        avoid_known_faults);
    std::free(bytes);
    result->greys = result->conversion.greys();
    result->status = pindrel::report(result->cmd, result->conversion, stdout, stderr);
    return result;
}

PINDREL_EXPORT(pindrel_free) void pindrel_free(page_result* result) {
    delete result;
}

// The exit status of `pindrel FILE NAME`.
PINDREL_EXPORT(pindrel_status) int pindrel_status(const page_result* result) {
    return result->status;
}

// The array's name, NUL-terminated.
PINDREL_EXPORT(pindrel_name) const char* pindrel_name(const page_result* result) {
    return result->cmd.array_name.c_str();
}

// The name the command line gives the file, NUL-terminated.
PINDREL_EXPORT(pindrel_default_name) const char* pindrel_default_name(const page_result* result) {
    return result->default_name.c_str();
}

// The decoded picture: 0 x 0 where there is none.
PINDREL_EXPORT(pindrel_width) std::int32_t pindrel_width(const page_result* result) {
    return result->conversion.image().width;
}
PINDREL_EXPORT(pindrel_height) std::int32_t pindrel_height(const page_result* result) {
    return result->conversion.image().height;
}
// width x height grey values, rows from the top.
PINDREL_EXPORT(pindrel_grey) const std::uint8_t* pindrel_grey(const page_result* result) {
    return result->conversion.image().pixels.data();
}
// How many pixels hold the grey `g`.
PINDREL_EXPORT(pindrel_grey_count) double pindrel_grey_count(const page_result* result, int g) {
    return static_cast<double>(result->greys[static_cast<std::size_t>(g & 255)]);
}

// With --map: the map, how many distinct tiles the image holds, and how many the numbers hold.
PINDREL_EXPORT(pindrel_map) const std::uint8_t* pindrel_map(const page_result* result) {
    return result->conversion.map.data();
}
PINDREL_EXPORT(pindrel_map_size) std::size_t pindrel_map_size(const page_result* result) {
    return result->conversion.map.size();
}
PINDREL_EXPORT(pindrel_distinct_tiles) double pindrel_distinct_tiles(const page_result* result) {
    return static_cast<double>(result->conversion.distinct_tiles);
}
PINDREL_EXPORT(pindrel_tile_limit) unsigned pindrel_tile_limit(const page_result* result) {
    return result->conversion.tile_limit;
}

// The tile bytes, when converted.
PINDREL_EXPORT(pindrel_tiles) const std::uint8_t* pindrel_tiles(const page_result* result) {
    return result->conversion.tiles.data();
}
PINDREL_EXPORT(pindrel_tiles_size) std::size_t pindrel_tiles_size(const page_result* result) {
    return result->conversion.tiles.size();
}
