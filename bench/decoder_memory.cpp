// Measures the most memory the decoder holds at once while decoding each image, as the box
// counts it, against the pixels its header claims: the figures behind the memory budget.
//   decoder_memory IMAGE...
#include <cstdio>

#include "decode/box_state.h"
#include "decode/decode.h"
#include "decode/header.h"
#include "decode/input.h"

namespace {

const char* name_of(pindrel::image_format format) {
    using enum pindrel::image_format;
    switch (format) {
    case png:
        return "PNG";
    case bmp:
        return "BMP";
    case gif:
        return "GIF";
    case psd:
        return "PSD";
    case pic:
        return "PIC";
    case jpeg:
        return "JPEG";
    case pnm:
        return "PNM";
    case hdr:
        return "HDR";
    case tga:
        return "TGA";
    case none:
        break;
    }
    return "-";
}

} // namespace

int main(int argc, char** argv) {
    std::printf("%-28s %-5s %9s %9s %12s %10s\n", "image", "form", "pixels", "file", "peak bytes",
                "per pixel");
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        auto input = pindrel::open_input(argv[i]);
        if (!input) {
            std::fprintf(stderr, "cannot open %s\n", argv[i]);
            status = 1;
            continue;
        }
        const auto header = pindrel::read_header(*input);
        pindrel::box_state::set_memory_budget(UINT64_MAX);
        const auto image = pindrel::decode_grey(*input, header);
        const double pixels = static_cast<double>(header.pixels());
        std::printf("%-28s %-5s %9.0f %9llu %12llu %10.2f%s\n", argv[i], name_of(header.format),
                    pixels, static_cast<unsigned long long>(input->size),
                    static_cast<unsigned long long>(pindrel::box_state::memory_peak()),
                    static_cast<double>(pindrel::box_state::memory_peak()) / pixels,
                    image ? "" : "  (not decoded)");
        status |= image ? 0 : 1;
    }
    return status;
}
