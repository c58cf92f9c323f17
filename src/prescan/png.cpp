// PNG: the header chunk's size (stbi__parse_png_file).
#include "prescan/each_format.h"

namespace pindrel {

// stbi__png_test
bool is_png(byte_cursor in) {
    return reads(in, "\x89PNG\r\n\x1a\n");
}

namespace {

// A transparency chunk, which gives an image without an alpha channel its alpha: it comes before
// the first data chunk (the cursor stands in the header chunk, after its colour type).
bool has_transparency(byte_cursor in) {
    in.skip(3 + 4); // the rest of the header chunk, and its checksum
    while (!in.at_eof()) {
        const std::uint32_t length = in.get32be();
        const std::uint32_t type = in.get32be();
        if (type == 0x74524E53) { // tRNS
            return true;
        }
        if (type == 0x49444154 || type == 0x49454E44) { // IDAT, IEND
            return false;
        }
        in.skip(std::int64_t{length} + 4);
    }
    return false;
}

} // namespace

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
            in.get8(); // the depth
            found.may_have_alpha = (in.get8() & 4) != 0 || has_transparency(in);
        }
        return;
    }
}

} // namespace pindrel
