/*
 * Names the format of an input by its leading bytes and takes the claimed picture size from its
 * header, decoding no pixels. prescan_input tries the is_ tests one after another, and the first
 * to match picks the reader that fills in the result. Every test and reader takes the cursor by
 * value, so each starts at the first byte and none disturbs another. JPEG, PNM and HDR go to scans
 * that also receive the decoder's version. When nothing matches, the result keeps its defaults: no
 * format, size 0, no fault.
 */
#include "decode/prescan.h"

#include <cstdlib>

#include "decode/byte_cursor.h"
#include "decode/prescan_formats.h"

namespace pindrel {

namespace {

// Stops at the first mismatch with that byte already consumed, so a caller that wants to try
// another text must rewind first.
bool reads(byte_cursor& in, std::string_view text) {
    for (const char c : text) {
        // Where char is signed, 0x89 would be negative and never equal the byte read, hence the
        // cast.
        if (in.get8() != static_cast<unsigned char>(c)) {
            return false;
        }
    }
    return true;
}

// stbi__png_test
bool is_png(byte_cursor in) {
    return reads(in, "\x89PNG\r\n\x1a\n");
}

// stbi__parse_png_file: the header chunk comes first, after any number of Apple's CgBI
// chunks; the decoder stops at anything else.
void png_size(byte_cursor in, prescan& found) {
    in.skip(8);
    for (;;) {
        const std::uint32_t length = in.get32be();
        const std::uint32_t type = in.get32be();
        if (type == 0x43674249) { // CgBI
            in.skip(static_cast<std::int32_t>(length));
            // The chunk's length does not count these four bytes; left unread, they would be taken
            // for the next chunk's length.
            in.get32be(); // its checksum
            continue;
        }
        // With any other type or length the size stays 0 by 0, though the format is still PNG.
        if (type == 0x49484452 && length == 13) { // IHDR
            found.width = in.get32be();
            found.height = in.get32be();
        }
        return;
    }
}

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
    return header_size == 12 || header_size == 40 || header_size == 56 || header_size == 108 ||
           header_size == 124;
}

// stbi__bmp_parse_header and stbi__bmp_load: a negative height is a picture stored top-down.
void bmp_size(byte_cursor in, prescan& found) {
    in.skip(14);
    // The 12-byte header holds unsigned 16-bit sizes; the longer ones hold 32-bit sizes, of which
    // only the height is read as signed.
    if (in.get32le() == 12) {
        found.width = static_cast<std::uint32_t>(in.get16le());
        found.height = static_cast<std::uint32_t>(in.get16le());
        return;
    }
    found.width = in.get32le();
    // Widened before the sign is dropped, so the lowest value has a positive counterpart:
    // 0xFFFFFFFF is -1 and gives 1, 0x80000000 gives 2147483648.
    found.height = static_cast<std::uint64_t>(std::llabs(static_cast<std::int32_t>(in.get32le())));
}

// stbi__gif_test_raw
bool is_gif(byte_cursor in) {
    if (!reads(in, "GIF8")) {
        return false;
    }
    const int version = in.get8();
    return (version == '9' || version == '7') && in.get8() == 'a';
}

// stbi__psd_test
bool is_psd(byte_cursor in) {
    return in.get32be() == 0x38425053;
}

// stbi__psd_load: rows, then columns.
void psd_size(byte_cursor in, prescan& found) {
    in.skip(14);
    found.height = in.get32be();
    found.width = in.get32be();
}

// stbi__pic_test_core
bool is_pic(byte_cursor in) {
    if (!reads(in, "\x53\x80\xF6\x34")) {
        return false;
    }
    in.skip(84);
    return reads(in, "PICT");
}

// stbi__pic_load
void pic_size(byte_cursor in, prescan& found) {
    in.skip(92);
    found.width = static_cast<std::uint32_t>(in.get16be());
    found.height = static_cast<std::uint32_t>(in.get16be());
}

// stbi__pnm_test
bool is_pnm(byte_cursor in) {
    const int p = in.get8();
    const int t = in.get8();
    return p == 'P' && (t == '5' || t == '6');
}

// stbi__hdr_test
bool is_hdr(byte_cursor in) {
    if (reads(in, "#?RADIANCE\n")) {
        return true;
    }
    // The failed comparison has consumed bytes: on "#?RGBE" it stops after the fourth, G where A
    // was wanted.
    in.rewind();
    return reads(in, "#?RGBE\n");
}

// stbi__tga_test: the one format without a signature, told by plausible header fields.
bool is_tga(byte_cursor in) {
    in.get8(); // offset
    const int color_type = in.get8();
    if (color_type > 1) {
        return false;
    }
    const int image_type = in.get8();
    if (color_type == 1) {
        if (image_type != 1 && image_type != 9) {
            return false;
        }
        in.skip(4);
        const int entry_bits = in.get8();
        if (entry_bits != 8 && entry_bits != 15 && entry_bits != 16 && entry_bits != 24 &&
            entry_bits != 32) {
            return false;
        }
        in.skip(4);
    } else {
        if (image_type != 2 && image_type != 3 && image_type != 10 && image_type != 11) {
            return false;
        }
        // Both branches end at byte 12, where the width begins: 3 + 4 + 1 + 4 with a colour map, 3
        // + 9 without.
        in.skip(9);
    }
    if (in.get16le() < 1 || in.get16le() < 1) {
        return false;
    }
    const int bits = in.get8();
    if (color_type == 1 && bits != 8 && bits != 16) {
        return false;
    }
    return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// stbi__tga_load
void tga_size(byte_cursor in, prescan& found) {
    in.skip(12);
    found.width = static_cast<std::uint32_t>(in.get16le());
    found.height = static_cast<std::uint32_t>(in.get16le());
}

} // namespace

// stbi__load_main: each format's test in turn, each from the first byte.
prescan prescan_input(std::span<const std::uint8_t> bytes, const decoder_version& decoder) {
    const byte_cursor start(bytes);
    prescan found;
    // Always true, so that it can follow a test in the same condition; the && keeps it from
    // running unless that test matched.
    const auto as = [&found](image_format format) {
        found.format = format;
        return true;
    };
    if (is_png(start) && as(image_format::png)) {
        png_size(start, found);
    } else if (is_bmp(start) && as(image_format::bmp)) {
        bmp_size(start, found);
    } else if (is_gif(start) && as(image_format::gif)) {
        gif_screen(start, found);
    } else if (is_psd(start) && as(image_format::psd)) {
        psd_size(start, found);
    } else if (is_pic(start) && as(image_format::pic)) {
        pic_size(start, found);
    } else if (is_jpeg(start) && as(image_format::jpeg)) {
        prescan_jpeg(start, decoder, found);
    } else if (is_pnm(start) && as(image_format::pnm)) {
        prescan_pnm(start, decoder, found);
    } else if (is_hdr(start) && as(image_format::hdr)) {
        prescan_hdr(start, decoder, found);
    } else if (is_tga(start) && as(image_format::tga)) {
        tga_size(start, found);
    }
    return found;
}

} // namespace pindrel
