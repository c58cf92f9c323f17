// BMP: the size (stbi__bmp_parse_header, stbi__bmp_load), and the palette of an OS/2 1.x file
// (a 12-byte header), which the decoder counts short: it takes the palette to end where it
// ends for a 14-byte header, 12 bytes later, so it reads four entries fewer than the file
// holds (a count below zero reads none, and starts the rows early). A pixel of an entry it
// did not read takes whatever its stack held there. So such a file is refused when one of its
// pixels uses an entry the decoder does not read.
#include <cstdlib>

#include "prescan/each_format.h"

namespace pindrel {

namespace {

constexpr std::uint32_t os2_header = 12;

// The entries the decoder reads of an OS/2 1.x palette whose pixels start at `offset`.
int os2_entries_read(std::int64_t offset) {
    return static_cast<int>((offset - 14 - 24) / 3); // as C divides: towards zero
}

// Whether a pixel of the rows the decoder reads uses an entry at or past `entries`. Past the
// end every byte reads as 0, the first entry.
bool uses_entry_past(byte_cursor in, std::uint32_t width, std::uint32_t height, int bits,
                     int entries) {
    if (entries <= 0) {
        return width > 0 && height > 0;
    }
    if (entries >= (1 << bits)) {
        return false;
    }
    const std::uint64_t row_bytes = bits == 1   ? (width + 7) / 8
                                    : bits == 4 ? (width + 1) / 2
                                                : width;
    const std::uint64_t pad = (4 - row_bytes % 4) % 4;
    for (std::uint32_t y = 0; y < height && !in.at_eof(); ++y) {
        for (std::uint32_t x = 0; x < width;) {
            const int byte = in.get8();
            for (int shift = 8 - bits; shift >= 0 && x < width; shift -= bits, ++x) {
                if (((byte >> shift) & ((1 << bits) - 1)) >= entries) {
                    return true;
                }
            }
        }
        in.skip(static_cast<std::int64_t>(pad));
    }
    return false;
}

} // namespace

// stbi__bmp_test_raw
bool is_bmp(byte_cursor in) {
    if (in.get8() != 'B' || in.get8() != 'M') {
        return false;
    }
    in.get32le(); // file size
    in.get16le(); // reserved
    in.get16le();
    in.get32le(); // data offset
    const std::uint32_t header_size = in.get32le();
    return header_size == os2_header || header_size == 40 || header_size == 56 ||
           header_size == 108 || header_size == 124;
}

// A negative height is a picture stored top-down.
void prescan_bmp(byte_cursor in, const decoder_version& decoder, prescan& found) {
    in.skip(10);
    const auto offset = static_cast<std::int32_t>(in.get32le());
    if (in.get32le() != os2_header) {
        found.width = in.get32le();
        found.height =
            static_cast<std::uint64_t>(std::llabs(static_cast<std::int32_t>(in.get32le())));
        return;
    }
    const auto width = static_cast<std::uint32_t>(in.get16le());
    const auto height = static_cast<std::uint32_t>(in.get16le());
    found.width = width;
    found.height = height;
    const int planes = in.get16le();
    const int bits = in.get16le();
    if (!decoder.bmp.os2_palette_short || offset < 0 || planes != 1 ||
        (bits != 1 && bits != 4 && bits != 8)) {
        return; // no palette, or refused by the decoder
    }
    const int entries = os2_entries_read(offset);
    if (entries == 0 || entries > 256) {
        return; // refused by the decoder
    }
    in.rewind();
    in.skip(offset); // where the decoder reads the rows of a palette it counts above none
    if (uses_entry_past(in, width, height, bits, entries)) {
        found.fault = decoder_fault::bmp_unread_palette_entry;
    }
}

} // namespace pindrel
