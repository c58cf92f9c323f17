// Feeds arbitrary bytes through the tool's decode call and the whole conversion, with the
// output going nowhere. It runs in-process, for coverage, without the tool's guarded child
// process: a crash or hang in the decoder shows up here as a finding.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <streambuf>

#include "cli/convert.h"
#include "cli/decode.h"
#include "cli/decoder_faults.h"

namespace {

class null_buffer : public std::streambuf {
  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int_type overflow(int_type c) override { return c; }
};

// Large claims are bounded by the tool's deadline, not by the fuzzer's time per input.
constexpr std::uint64_t max_fuzzed_pixels = std::uint64_t{1} << 20;

// The decoder's PIC reader allocates for sizes that its own header probe refuses (and so
// reports no size at all for): read the size where the reader does.
std::uint64_t pic_claimed_pixels(const std::uint8_t* data, std::size_t size) {
    if (size < 96 || std::memcmp(data, "\x53\x80\xF6\x34", 4) != 0) {
        return 0;
    }
    const auto word = [data](std::size_t at) {
        return static_cast<std::uint64_t>((data[at] << 8) | data[at + 1]);
    };
    return word(92) * word(94);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || pic_claimed_pixels(data, size) > max_fuzzed_pixels) {
        return -1;
    }
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    std::FILE* err = std::fopen("/dev/null", "w");
    // convert() looks for the decoder's known faults first; so must the size check here.
    if (pindrel::known_decoder_fault(file) || pindrel::claimed_pixels(file) <= max_fuzzed_pixels) {
        null_buffer sink;
        std::ostream out(&sink);
        const pindrel::command cmd{pindrel::action::convert, "fuzz.png", "tiles"};
        pindrel::convert(file, cmd, out, err, pindrel::decode_progress{});
    }
    std::fclose(err);
    std::fclose(file);
    return 0;
}
