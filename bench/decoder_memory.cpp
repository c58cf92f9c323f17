// Measures the most memory the decoder holds at once while decoding each image, as its
// allocator counts it, against the pixels its header claims: the figures behind the memory
// budget (src/prescan/formats.h), printed beside the budget's allowance.
//   decoder_memory IMAGE...
#include <cstdio>

#include "decode/decode.h"
#include "input/input.h"
#include "stb/decoder_memory.h"

int main(int argc, char** argv) {
    std::printf("%-28s %-5s %9s %9s %12s %10s %8s\n", "image", "form", "pixels", "file",
                "peak bytes", "per pixel", "allowed");
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const auto bytes = pindrel::read_input(argv[i]);
        if (!bytes) {
            std::fprintf(stderr, "cannot open %s\n", argv[i]);
            status = 1;
            continue;
        }
        const auto scan = pindrel::prescan_input(*bytes);
        const auto* facts = pindrel::facts_of(scan.format);
        pindrel::decoder_memory::set_budget(UINT64_MAX);
        const auto decoded = pindrel::decode_grey(*bytes, scan);
        const auto peak = pindrel::decoder_memory::peak();
        const double pixels = static_cast<double>(scan.pixels());
        std::printf("%-28s %-5s %9.0f %9zu %12llu %10.2f %8llu%s\n", argv[i],
                    facts ? facts->name.data() : "-", pixels, bytes->size(),
                    static_cast<unsigned long long>(peak), static_cast<double>(peak) / pixels,
                    static_cast<unsigned long long>(facts ? facts->bytes_per_pixel : 0),
                    decoded.image ? "" : "  (not decoded)");
        status |= decoded.image ? 0 : 1;
    }
    return status;
}
