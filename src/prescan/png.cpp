// PNG: the header chunk's size (stbi__parse_png_file).
#include "prescan/each_format.h"

namespace pindrel {

// stbi__png_test
bool is_png(byte_cursor in) {
    return reads(in, "\x89PNG\r\n\x1a\n");
}

// The header chunk comes first, after any number of Apple's CgBI chunks; the decoder stops at
// anything else.
void prescan_png(byte_cursor in, const decoder_version&, prescan& found) {
    in.skip(8);
    for (;;) {
        const std::uint32_t length = in.get32be();
        const std::uint32_t type = in.get32be();
        if (type == 0x43674249) { // CgBI
            in.skip(static_cast<std::int32_t>(length));
            in.get32be(); // its checksum
            continue;
        }
        if (type == 0x49484452 && length == 13) { // IHDR
            found.width = in.get32be();
            found.height = in.get32be();
        }
        return;
    }
}

} // namespace pindrel
