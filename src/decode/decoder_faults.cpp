#include "decode/decoder_faults.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "decode/byte_reader.h"

namespace pindrel {

namespace {

// Walks the JPEG markers, entropy-coded data included, and checks every Huffman table and
// every scan against them.
bool jpeg_tables_fault(byte_reader& in) {
    bool defined[2][4] = {}; // [DC, AC][table number]
    bool progressive = false;
    while (!in.at_end()) {
        if (in.get() != 0xFF) {
            continue; // entropy-coded data, or bytes between segments
        }
        int marker = in.get();
        while (marker == 0xFF) {
            marker = in.get();
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
            continue; // stuffed byte, restart and other markers without a length
        }
        long left = in.get16be() - 2;
        const auto take = [&] {
            --left;
            return in.get();
        };
        if (marker == 0xC2) {
            progressive = true;
        } else if (marker == 0xC4) {
            while (left > 0) {
                const int table = take();
                int codes = 0;
                for (int i = 0; i < 16; ++i) {
                    codes += take();
                }
                if (codes > 256) {
                    return true; // overruns the decoder's code tables
                }
                if ((table >> 4) <= 1 && (table & 15) <= 3) {
                    defined[table >> 4][table & 15] = true;
                }
                in.skip(static_cast<std::uint64_t>(codes));
                left -= codes;
            }
        } else if (marker == 0xDA) {
            // A scan that decodes with a table never defined makes the decoder read its
            // uninitialised tables, and index with what it finds there.
            const int components = take();
            int selectors[4] = {};
            for (int c = 0; c < components && c < 4; ++c) {
                take(); // component id
                selectors[c] = take();
            }
            const int spectral_start = take();
            take(); // spectral end
            const int approximation_high = take() >> 4;
            const bool uses_dc = !progressive || (spectral_start == 0 && approximation_high == 0);
            const bool uses_ac = !progressive || spectral_start != 0;
            for (int c = 0; c < components && c < 4; ++c) {
                const int dc = selectors[c] >> 4;
                const int ac = selectors[c] & 15;
                if ((uses_dc && dc <= 3 && !defined[0][dc]) ||
                    (uses_ac && ac <= 3 && !defined[1][ac])) {
                    return true;
                }
            }
        }
        in.skip(static_cast<std::uint64_t>(std::max(left, 0L)));
    }
    return false;
}

// Follows the decoder's reading of run-length scanlines and tells whether it would need a
// count byte after the end of the data.
bool hdr_runs_past_end(byte_reader& in, const image_header& header) {
    while (!in.at_end() && !in.line().empty()) {
        // header lines up to the empty one
    }
    in.line(); // the size
    const auto width = static_cast<int>(std::min<std::uint64_t>(header.width, 32768));
    const auto height = static_cast<int>(std::min<std::uint64_t>(header.height, INT_MAX));
    if (width < 8 || width >= 32768) {
        return false; // refused by the decoder, or stored flat: bounded either way
    }
    for (int y = 0; y < height; ++y) {
        const int c1 = in.get();
        const int c2 = in.get();
        const int high = in.get();
        if (c1 != 2 || c2 != 2 || (high & 0x80) || ((high << 8) | in.get()) != width) {
            return false; // flat data from here on, or a length the decoder refuses
        }
        for (int channel = 0; channel < 4; ++channel) {
            for (int x = 0; x < width;) {
                if (in.at_end()) {
                    return true;
                }
                int count = in.get();
                if (count > 128) {
                    count -= 128;
                    in.get();
                } else {
                    in.skip(static_cast<std::uint64_t>(count));
                }
                if (count > width - x) {
                    return false; // refused as corrupt
                }
                x += count;
            }
        }
    }
    return false;
}

} // namespace

bool known_decoder_fault(image_input& input, const image_header& header) {
    byte_reader in(input);
    switch (header.format) {
    case image_format::jpeg:
        return jpeg_tables_fault(in);
    case image_format::hdr:
        return hdr_runs_past_end(in, header);
    case image_format::pnm:
        return header.huge_numbers;
    default:
        return false;
    }
}

} // namespace pindrel
