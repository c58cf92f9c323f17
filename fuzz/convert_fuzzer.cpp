// Feeds arbitrary bytes through the tool's decode call and the whole conversion, with the
// output going nowhere. It runs in-process, for coverage, without the tool's guarded child
// process: a crash or hang in the decoder shows up here as a finding.
#include <cstdint>
#include <cstdio>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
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
