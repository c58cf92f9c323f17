// Feeds arbitrary bytes through the tool's decode call and the whole conversion, with the
// output going nowhere. Runs in-process for coverage, so inputs that hit known faults of the
// decoder itself are set aside here; the tool survives them through its guarded child process
// (the command-line tests keep one input of each).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <streambuf>

#include <stb_image.h>

#include "cli/convert.h"
#include "cli/decode.h"

namespace {

class null_buffer : public std::streambuf {
  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int_type overflow(int_type c) override { return c; }
};

bool starts_with(const std::uint8_t* data, std::size_t size, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return size >= n && std::memcmp(data, prefix, n) == 0;
}

// Known fault: the decoder's Radiance HDR reader loops forever when its run-length data ends
// early (at the end of input it reads zero counts that never advance). Walks the scanlines the
// way the reader does and reports whether it would ask for a count byte past the end.
bool hdr_rle_runs_past_end(const std::uint8_t* data, std::size_t size) {
    if (!starts_with(data, size, "#?RADIANCE\n") && !starts_with(data, size, "#?RGBE\n")) {
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) ||
        width < 8 || width >= 32768) {
        return false; // not decoded, or stored flat: no endless loop
    }
    std::size_t at = 0;
    const auto skip_line = [&] {
        const std::size_t start = at;
        while (at < size && data[at] != '\n') {
            ++at;
        }
        at = std::min(at + 1, size);
        return at - start; // 1 for an empty line
    };
    skip_line();              // "#?RADIANCE"
    while (skip_line() > 1) { // header lines up to the empty one
    }
    skip_line(); // "-Y height +X width"
    const auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    for (int y = 0; y < height; ++y) {
        const int c1 = next();
        const int c2 = next();
        int length = next();
        if (c1 != 2 || c2 != 2 || (length & 0x80)) {
            return false; // the reader switches to flat data, which is bounded
        }
        length = (length << 8) | next();
        if (length != width) {
            return false;
        }
        for (int channel = 0; channel < 4; ++channel) {
            for (int x = 0; x < width;) {
                if (at >= size) {
                    return true;
                }
                int count = next();
                if (count > 128) {
                    count -= 128;
                    next();
                } else {
                    at = std::min(at + static_cast<std::size_t>(count), size);
                }
                if (count > width - x) {
                    return false; // rejected as corrupt
                }
                x += count;
            }
        }
    }
    return false;
}

// Large claims are bounded by the tool's deadline, not by the fuzzer's time per input.
constexpr std::uint64_t max_fuzzed_pixels = std::uint64_t{1} << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || hdr_rle_runs_past_end(data, size)) {
        return -1;
    }
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    std::FILE* err = std::fopen("/dev/null", "w");
    if (pindrel::claimed_pixels(file) <= max_fuzzed_pixels) {
        null_buffer sink;
        std::ostream out(&sink);
        const pindrel::command cmd{pindrel::action::convert, "fuzz.png", "tiles"};
        pindrel::convert(file, cmd, out, err, pindrel::decode_progress{});
    }
    std::fclose(err);
    std::fclose(file);
    return 0;
}
