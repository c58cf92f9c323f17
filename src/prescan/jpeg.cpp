// JPEG: the markers as the decoder walks them (stbi__decode_jpeg_header, then
// stbi__decode_jpeg_image), with every Huffman table and every scan checked against the
// decoder's faults. Where the decoder goes on, this walk is where the decoder is; where the
// decoder fails (a length that disagrees with a segment's content, a value out of range), this
// walk may go on, checking more than the decoder reads and never less. So it passes a segment
// by its length, and entropy-coded data up to the first marker that is neither a stuffed byte
// nor a restart: the decoder's reading of that data depends on the data, but it goes on from
// that marker or not at all.
#include "prescan/each_format.h"

namespace pindrel {

namespace {

constexpr int no_marker = 0xFF; // STBI__MARKER_none

bool is_frame(int marker) {
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2;
}

// stbi__get_marker: fill bytes (0xFF) before a marker are passed over.
int get_marker(byte_cursor& in) {
    int x = in.get8();
    if (x != 0xFF) {
        return no_marker;
    }
    while (x == 0xFF) {
        x = in.get8();
    }
    return x;
}

struct jpeg_walk {
    byte_cursor& in;
    const decoder_version& decoder;
    prescan& found;
    bool progressive = false;
    bool defined[2][4] = {}; // [DC, AC][table]

    // A segment the decoder reads whole or fails on, passed by its length. False where the
    // decoder fails at once.
    bool pass_segment(int marker) {
        const bool known = marker == 0xDB || marker == 0xDD || marker == 0xDC ||
                           (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
        const int length = in.get16be();
        in.skip(length - 2);
        return known && length >= 2;
    }

    // stbi__process_marker's Huffman tables: more than 256 codes overrun the decoder's list of
    // 257 code sizes (stbi__build_huffman).
    bool huffman_tables() {
        int left = in.get16be() - 2;
        while (left > 0) {
            const int q = in.get8();
            const int kind = q >> 4;
            const int table = q & 15;
            if (kind > 1 || table > 3) {
                return false;
            }
            int codes = 0;
            for (int i = 0; i < 16; ++i) {
                codes += in.get8();
            }
            if (codes > 256) { // refused by the versions that do not overrun
                if (decoder.jpeg.huffman_overrun) {
                    found.fault = decoder_fault::jpeg_huffman_overrun;
                }
                return false;
            }
            defined[kind][table] = true;
            in.skip(codes);
            left -= 17 + codes;
        }
        return true;
    }

    // stbi__process_frame_header: the size, at the start of the segment.
    void frame_header() {
        const int length = in.get16be();
        in.get8(); // sample precision
        found.height = static_cast<std::uint32_t>(in.get16be());
        found.width = static_cast<std::uint32_t>(in.get16be());
        in.skip(length - 7);
    }

    // stbi__process_scan_header, then the tables that stbi__parse_entropy_coded_data decodes
    // with: a baseline scan uses both of each component's, a progressive one its DC table
    // for a first DC pass, its AC table for any AC pass.
    bool scan_header() {
        in.get16be(); // length
        const int count = in.get8();
        if (count < 1 || count > 4) {
            return false;
        }
        int tables[4] = {};
        for (int i = 0; i < count; ++i) {
            in.get8(); // the component
            tables[i] = in.get8();
        }
        const int spectral_start = in.get8();
        in.get8(); // spectral end
        const int approximation_high = in.get8() >> 4;
        const bool uses_dc = !progressive || (spectral_start == 0 && approximation_high == 0);
        const bool uses_ac = !progressive || spectral_start != 0;
        for (int i = 0; i < count; ++i) {
            const int dc = tables[i] >> 4;
            const int ac = tables[i] & 15;
            if (dc > 3 || ac > 3) {
                return false;
            }
            if (decoder.jpeg.undefined_table &&
                ((uses_dc && !defined[0][dc]) || (uses_ac && !defined[1][ac]))) {
                found.fault = decoder_fault::jpeg_undefined_table;
                return false;
            }
        }
        return true;
    }

    // Entropy-coded data: a 0xFF in it is followed by 0x00 (a stuffed byte), by fill bytes, or
    // by a marker; restarts go on with the same scan. Returns the marker that ends it.
    int pass_entropy_coded_data() {
        while (!in.at_eof()) {
            if (in.get8() != 0xFF) {
                continue;
            }
            int marker = in.get8();
            while (marker == 0xFF) {
                marker = in.get8();
            }
            if (marker != 0x00 && (marker < 0xD0 || marker > 0xD7)) {
                return marker;
            }
        }
        return no_marker;
    }

    void walk() {
        get_marker(in); // the start of the image, tested already
        int marker = get_marker(in);
        while (!is_frame(marker)) {
            if (marker == 0xC4 ? !huffman_tables() : !pass_segment(marker)) {
                return;
            }
            do { // the decoder passes over bytes between segments here
                if (in.at_eof()) {
                    return;
                }
                marker = get_marker(in);
            } while (marker == no_marker);
        }
        progressive = marker == 0xC2;
        frame_header();
        for (marker = get_marker(in); marker != 0xD9;) { // up to the end of the image
            if (marker == 0xDA) {
                if (!scan_header()) {
                    return;
                }
                marker = pass_entropy_coded_data();
                continue;
            }
            if (marker == 0xC4 ? !huffman_tables() : !pass_segment(marker)) {
                return;
            }
            marker = get_marker(in);
        }
    }
};

} // namespace

// stbi__jpeg_test: the start-of-image marker, after any fill bytes.
bool is_jpeg(byte_cursor in) {
    return get_marker(in) == 0xD8;
}

void prescan_jpeg(byte_cursor in, const decoder_version& decoder, prescan& found) {
    jpeg_walk{in, decoder, found}.walk();
}

} // namespace pindrel
