/*
 * Tells an input's format from its first 96 bytes and takes the width and height it claims,
 * decoding no pixels. read_header fills one head_bytes and tries the format tests in turn, the
 * first match deciding. Where the size sits at a fixed offset it comes straight from that buffer;
 * JPEG, PNM and HDR keep it at varying places, so their helpers walk the input through a
 * byte_reader. A format can be recognised while its size stays 0, when the fields that should hold
 * it are not found.
 */
#include "decode/header.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/byte_reader.h"

namespace pindrel {

namespace {

// The first bytes, enough for every format's fixed header; zero past the end of the input,
// as the decoder reads there.
struct head_bytes {
    // The furthest field used is the PIC height, in bytes 94 and 95, so 96 is the least that will
    // do. The accessors below do not check `at`: a test that looks further needs a larger array.
    std::array<std::uint8_t, 96> bytes{};

    // strlen sets the length, so a signature with a zero byte in it would be compared only up to
    // that byte.
    bool starts_with(std::size_t at, const char* text) const {
        return std::memcmp(bytes.data() + at, text, std::strlen(text)) == 0;
    }
    // Bytes 01 40 (hex) read as 320 here; le16 gives 320 for 40 01. The 32-bit readers join two
    // such halves.
    std::uint32_t be16(std::size_t at) const { return (bytes[at] << 8) | bytes[at + 1]; }
    std::uint32_t le16(std::size_t at) const { return bytes[at] | (bytes[at + 1] << 8); }
    std::uint32_t be32(std::size_t at) const { return (be16(at) << 16) | be16(at + 2); }
    std::uint32_t le32(std::size_t at) const { return le16(at) | (le16(at + 2) << 16); }
};

bool is_png(const head_bytes& h) {
    return h.starts_with(0, "\x89PNG\r\n\x1a\n");
}

bool is_bmp(const head_bytes& h) {
    // A BMP's file header takes 14 bytes; the size of the info header that follows tells its
    // variants apart.
    const std::uint32_t header_size = h.le32(14);
    return h.starts_with(0, "BM") && (header_size == 12 || header_size == 40 || header_size == 56 ||
                                      header_size == 108 || header_size == 124);
}

bool is_gif(const head_bytes& h) {
    return h.starts_with(0, "GIF87a") || h.starts_with(0, "GIF89a");
}

bool is_psd(const head_bytes& h) {
    return h.starts_with(0, "8BPS");
}

bool is_pic(const head_bytes& h) {
    return h.starts_with(0, "\x53\x80\xF6\x34") && h.starts_with(88, "PICT");
}

bool is_pnm(const head_bytes& h) {
    return h.bytes[0] == 'P' && (h.bytes[1] == '5' || h.bytes[1] == '6');
}

bool is_hdr(const head_bytes& h) {
    return h.starts_with(0, "#?RADIANCE\n") || h.starts_with(0, "#?RGBE\n");
}

// The decoder's test for the one format without a signature: plausible header fields.
bool is_tga(const head_bytes& h) {
    const int map_type = h.bytes[1];
    const int type = h.bytes[2];
    const int bits = h.bytes[16];
    if (map_type > 1) {
        return false;
    }
    // With a colour map, `bits` is the width of an index into the map, and byte 7 the width of a
    // map entry.
    if (map_type == 1) {
        const int entry_bits = h.bytes[7];
        if ((type != 1 && type != 9) || (entry_bits != 8 && entry_bits != 15 && entry_bits != 16 &&
                                         entry_bits != 24 && entry_bits != 32)) {
            return false;
        }
        if (bits != 8 && bits != 16) {
            return false;
        }
    } else if (type != 2 && type != 3 && type != 10 && type != 11) {
        return false;
    }
    // Both branches end here. An input that stops before byte 12 has zeros in these fields, and so
    // fails.
    return h.le16(12) >= 1 && h.le16(14) >= 1 &&
           (bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32);
}

// Any run of 0xFF bytes, then 0xD8: the decoder's start-of-image marker.
bool starts_as_jpeg(byte_reader& in) {
    int c = in.get();
    if (c != 0xFF) {
        return false;
    }
    // FF FF D8 passes as FF D8 does. On success the reader stands just past the D8, where
    // read_jpeg_size has to begin.
    while (c == 0xFF && !in.at_end()) {
        c = in.get();
    }
    return c == 0xD8;
}

// After the start marker: the segments the decoder passes over, up to its frame header.
void read_jpeg_size(byte_reader& in, image_header& header) {
    while (!in.at_end()) {
        if (in.get() != 0xFF) {
            continue; // the decoder skips what is not a marker here
        }
        int marker = in.get();
        // A marker may be preceded by any number of 0xFF fill bytes.
        while (marker == 0xFF) {
            marker = in.get();
        }
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            in.skip(3); // length and sample precision
            // A JPEG frame header states the height before the width.
            header.height = static_cast<std::uint64_t>(in.get16be());
            header.width = static_cast<std::uint64_t>(in.get16be());
            return;
        }
        // Huffman and quantisation tables, the restart interval, application data and comments may
        // all precede the frame header.
        const bool passed_over = marker == 0xC4 || marker == 0xDB || marker == 0xDD ||
                                 (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
        if (!passed_over) {
            return; // the decoder stops here with an error
        }
        // The length counts its own two bytes, just read: a length of 16 skips 14. Without the
        // max, a length of 0 or 1 would become an enormous unsigned skip.
        in.skip(static_cast<std::uint64_t>(std::max(in.get16be() - 2, 0)));
    }
}

// The decoder reads PNM header numbers into an int without a bound; they are read here
// without wrapping, to tell when one goes beyond.
void read_pnm_size(byte_reader& in, image_header& header) {
    in.skip(2);
    // `c` is one byte of look-ahead, carried from each number to the next.
    int c = in.get();
    const auto space = [](int ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    // Width, height and the largest sample value, in the file's order.
    std::uint64_t numbers[3] = {};
    for (auto& value : numbers) {
        for (;;) { // blanks and comments
            while (!in.at_end() && space(c)) {
                c = in.get();
            }
            if (in.at_end() || c != '#') {
                break;
            }
            // Stops on the line break itself, which the next round skips as a blank; several
            // comments in a row are passed this way.
            while (!in.at_end() && c != '\n' && c != '\r') {
                c = in.get();
            }
        }
        while (!in.at_end() && c >= '0' && c <= '9') {
            // The cap of 2^32 exceeds INT_MAX, yet ten times it still fits in 64 bits. 99999999999
            // is held at 4294967296 and sets huge_numbers below.
            value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'),
                                            std::uint64_t{1} << 32);
            c = in.get();
        }
        header.huge_numbers = header.huge_numbers || value > INT_MAX;
    }
    header.width = numbers[0];
    header.height = numbers[1];
    // A largest value above 255 needs two bytes a sample.
    header.wide_samples = numbers[2] > 255;
}

// Header lines up to an empty one, then "-Y height +X width".
void read_hdr_size(byte_reader& in, image_header& header) {
    while (!in.at_end() && !in.line().empty()) {
    }
    const std::string size = in.line();
    if (!size.starts_with("-Y ")) {
        return;
    }
    char* rest = nullptr;
    // For "-Y 480 +X 640", strtoll yields 480 and leaves `rest` at the blank before "+X".
    const long long height = std::strtoll(size.c_str() + 3, &rest, 10);
    while (*rest == ' ') {
        ++rest;
    }
    if (std::strncmp(rest, "+X ", 3) != 0) {
        return;
    }
    const long long width = std::strtoll(rest + 3, nullptr, 10);
    constexpr long long beyond_any = 1LL << 32;
    // Stored only once both parts have matched, so a malformed line leaves both sizes 0. Negative
    // numbers become 0 too.
    header.height = static_cast<std::uint64_t>(std::clamp(height, 0LL, beyond_any));
    header.width = static_cast<std::uint64_t>(std::clamp(width, 0LL, beyond_any));
}

} // namespace

image_header read_header(image_input& input) {
    head_bytes h;
    input_reader(input).read(h.bytes.data(), h.bytes.size());
    image_header header;
    const auto size = [&header](std::uint64_t width, std::uint64_t height) {
        header.width = width;
        header.height = height;
    };
    if (is_png(h)) {
        header.format = image_format::png;
        // The signature takes 8 bytes and the chunk length 4, so the first chunk's type is at 12
        // and its data at 16.
        if (h.starts_with(12, "IHDR")) {
            size(h.be32(16), h.be32(20));
        }
    } else if (is_bmp(h)) {
        header.format = image_format::bmp;
        // The 12-byte header has 16-bit sides; the longer ones have 32-bit sides.
        if (h.le32(14) == 12) {
            size(h.le16(18), h.le16(20));
        } else {
            // Stored FFFFFF00 is -256 and counts as 256. Widening before abs matters for the
            // lowest 32-bit value, whose positive does not fit in 32 bits.
            const auto height = static_cast<std::int32_t>(h.le32(22));
            size(h.le32(18),
                 static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(height))));
        }
    } else if (is_gif(h)) {
        header.format = image_format::gif;
        // This is the logical screen, which may be larger than the first frame.
        size(h.le16(6), h.le16(8));
    } else if (is_psd(h)) {
        header.format = image_format::psd;
        size(h.be32(18), h.be32(14));
    } else if (is_pic(h)) {
        header.format = image_format::pic;
        size(h.be16(92), h.be16(94));
    } else if (byte_reader in(input); starts_as_jpeg(in)) {
        header.format = image_format::jpeg;
        read_jpeg_size(in, header);
    } else if (is_pnm(h)) {
        header.format = image_format::pnm;
        // A new reader, because starts_as_jpeg has already taken bytes from `in`.
        byte_reader numbers(input);
        read_pnm_size(numbers, header);
    } else if (is_hdr(h)) {
        header.format = image_format::hdr;
        byte_reader lines(input);
        read_hdr_size(lines, header);
    } else if (is_tga(h)) {
        header.format = image_format::tga;
        size(h.le16(12), h.le16(14));
    }
    return header;
}

} // namespace pindrel
