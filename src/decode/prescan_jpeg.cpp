// JPEG: the markers as the decoder walks them (stbi__decode_jpeg_header, then
// stbi__decode_jpeg_image), with every Huffman table and every scan checked against its
// faults. The decoder's reading of entropy-coded data depends on the data; this walk passes
// over it to the first marker that is neither a stuffed byte nor a restart, which is where
// the decoder goes on, or past where it has already failed: every segment the decoder reads
// is read here too, the same way.
#include <array>

#include "decode/prescan_formats.h"

namespace pindrel {

namespace {

constexpr int no_marker = 0xFF; // STBI__MARKER_none
constexpr int start_of_image = 0xD8;
constexpr int end_of_image = 0xD9;
constexpr int start_of_scan = 0xDA;
constexpr int define_number_of_lines = 0xDC;

bool is_frame(int marker) {
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2;
}

bool is_restart(int marker) {
    return marker >= 0xD0 && marker <= 0xD7;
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

struct component {
    int id = 0;
    int dc_table = 0;
    int ac_table = 0;
};

struct jpeg_walk {
    byte_cursor& in;
    prescan& found;
    int cached = no_marker; // a marker found at the end of entropy-coded data
    bool progressive = false;
    int components = 0;
    std::uint32_t height = 0;
    std::array<component, 4> frame{};
    bool defined[2][4] = {}; // [DC, AC][table]

    int get_marker() {
        const int marker = cached != no_marker ? cached : pindrel::get_marker(in);
        cached = no_marker;
        return marker;
    }

    // stbi__process_marker. False where the decoder fails, or on a fault.
    bool process_marker(int marker) {
        switch (marker) {
        case no_marker:
            return false;
        case 0xDD: // restart interval
            if (in.get16be() != 4) {
                return false;
            }
            in.get16be();
            return true;
        case 0xDB: // quantization tables
            return quantization_tables();
        case 0xC4:
            return huffman_tables();
        default:
            break;
        }
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) { // application data, comment
            const int length = in.get16be();
            if (length < 2) {
                return false;
            }
            in.skip(length - 2);
            return true;
        }
        return false;
    }

    bool quantization_tables() {
        int left = in.get16be() - 2;
        while (left > 0) {
            const int q = in.get8();
            const int precision = q >> 4;
            if ((precision != 0 && precision != 1) || (q & 15) > 3) {
                return false;
            }
            in.skip(precision == 0 ? 64 : 128);
            left -= precision == 0 ? 65 : 129;
        }
        return left == 0;
    }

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
            if (codes > 256) { // stbi__build_huffman fills a list of 257 code sizes
                found.fault = decoder_fault::jpeg_huffman_overrun;
                return false;
            }
            defined[kind][table] = true;
            in.skip(codes);
            left -= 17 + codes;
        }
        return left == 0;
    }

    // stbi__process_frame_header, as far as the decoder reads before allocating.
    bool frame_header() {
        const int length = in.get16be();
        if (length < 11 || in.get8() != 8) {
            return false;
        }
        height = static_cast<std::uint32_t>(in.get16be());
        const auto width = static_cast<std::uint32_t>(in.get16be());
        found.width = width;
        found.height = height;
        if (height == 0 || width == 0 || height > (1 << 24) || width > (1 << 24)) {
            return false;
        }
        components = in.get8();
        if ((components != 1 && components != 3 && components != 4) ||
            length != 8 + 3 * components) {
            return false;
        }
        for (int i = 0; i < components; ++i) {
            frame[i].id = in.get8();
            const int sampling = in.get8();
            const int across = sampling >> 4;
            const int down = sampling & 15;
            if (across == 0 || across > 4 || down == 0 || down > 4 || in.get8() > 3) {
                return false;
            }
        }
        return true;
    }

    // stbi__process_scan_header, then the tables that stbi__parse_entropy_coded_data decodes
    // with: a baseline scan uses both of each component's, a progressive one its DC table
    // for a first DC pass, its AC table for any AC pass.
    bool scan_header() {
        const int length = in.get16be();
        const int count = in.get8();
        if (count < 1 || count > 4 || count > components || length != 6 + 2 * count) {
            return false;
        }
        std::array<int, 4> order{};
        for (int i = 0; i < count; ++i) {
            const int id = in.get8();
            const int tables = in.get8();
            int which = 0;
            while (which < components && frame[which].id != id) {
                ++which;
            }
            if (which == components) {
                return false;
            }
            frame[which].dc_table = tables >> 4;
            frame[which].ac_table = tables & 15;
            if (frame[which].dc_table > 3 || frame[which].ac_table > 3) {
                return false;
            }
            order[i] = which;
        }
        const int spectral_start = in.get8();
        const int spectral_end = in.get8();
        const int approximation = in.get8();
        const int high = approximation >> 4;
        const int low = approximation & 15;
        if (progressive ? spectral_start > 63 || spectral_end > 63 ||
                              spectral_start > spectral_end || high > 13 || low > 13
                        : spectral_start != 0 || high != 0 || low != 0) {
            return false;
        }
        const bool uses_dc = !progressive || (spectral_start == 0 && high == 0);
        const bool uses_ac = !progressive || spectral_start != 0;
        for (int i = 0; i < count; ++i) {
            const component& c = frame[order[i]];
            if ((uses_dc && !defined[0][c.dc_table]) || (uses_ac && !defined[1][c.ac_table])) {
                found.fault = decoder_fault::jpeg_undefined_table;
                return false;
            }
        }
        return true;
    }

    // Entropy-coded data: a 0xFF in it is followed by 0x00 (a stuffed byte), by fill bytes, or
    // by a marker; restarts go on with the same scan.
    void pass_entropy_coded_data() {
        while (!in.at_eof()) {
            if (in.get8() != 0xFF) {
                continue;
            }
            int marker = in.get8();
            while (marker == 0xFF) {
                marker = in.get8();
            }
            if (marker != 0x00 && !is_restart(marker)) {
                cached = marker;
                return;
            }
        }
    }

    void walk() {
        get_marker(); // the start of the image, tested already
        int marker = get_marker();
        while (!is_frame(marker)) {
            if (!process_marker(marker)) {
                return;
            }
            marker = get_marker();
            while (marker == no_marker) { // padding between segments
                if (in.at_eof()) {
                    return;
                }
                marker = get_marker();
            }
        }
        progressive = marker == 0xC2;
        if (!frame_header()) {
            return;
        }
        for (marker = get_marker(); marker != end_of_image; marker = get_marker()) {
            if (marker == start_of_scan) {
                if (!scan_header()) {
                    return;
                }
                pass_entropy_coded_data();
            } else if (marker == define_number_of_lines) {
                const int length = in.get16be();
                if (length != 4 || static_cast<std::uint32_t>(in.get16be()) != height) {
                    return;
                }
            } else if (!process_marker(marker)) {
                return;
            }
        }
    }
};

} // namespace

// stbi__jpeg_test: the start-of-image marker, after any fill bytes.
bool is_jpeg(byte_cursor in) {
    return get_marker(in) == start_of_image;
}

void prescan_jpeg(byte_cursor in, prescan& found) {
    jpeg_walk{in, found}.walk();
}

} // namespace pindrel
