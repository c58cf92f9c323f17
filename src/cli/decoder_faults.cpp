#include "cli/decoder_faults.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pindrel {

namespace {

// Forward-only buffered reading of a stream; reads past the end give 0, as in the decoder.
class byte_reader {
  public:
    explicit byte_reader(std::FILE* file) : file_(file) {}

    bool at_end() { return next_ == end_ && !refill(); }
    int get() { return at_end() ? 0 : *next_++; }
    int get16() {
        const int high = get();
        return (high << 8) | get();
    }
    void skip(long count) {
        while (count > 0 && !at_end()) {
            const long here = std::min<long>(count, end_ - next_);
            next_ += here;
            count -= here;
        }
    }

  private:
    bool refill() {
        next_ = buffer_.data();
        end_ = next_ + std::fread(buffer_.data(), 1, buffer_.size(), file_);
        return next_ != end_;
    }

    std::FILE* file_;
    std::array<std::uint8_t, 65536> buffer_;
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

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
        long left = in.get16() - 2;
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
                in.skip(codes);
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
        in.skip(left);
    }
    return false;
}

// The decoder reads the numbers of a PNM header into an int without a bound, so a long one
// wraps around into a size the file never gave. Reads them as it does and tells whether one
// exceeds an int.
bool pnm_number_overflows(byte_reader& in) {
    int c = in.get(); // after "P5" or "P6"
    const auto space = [](int ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    for (int number = 0; number < 3; ++number) {
        for (;;) { // blanks and comments
            while (!in.at_end() && space(c)) {
                c = in.get();
            }
            if (in.at_end() || c != '#') {
                break;
            }
            while (!in.at_end() && c != '\n' && c != '\r') {
                c = in.get();
            }
        }
        long long value = 0;
        while (!in.at_end() && c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (value > INT_MAX) {
                return true;
            }
            c = in.get();
        }
    }
    return false;
}

// Follows the decoder's reading of run-length scanlines and tells whether it would need a
// count byte after the end of the data.
bool hdr_runs_past_end(byte_reader& in) {
    const auto line = [&in] {
        std::string text;
        for (int c = in.get(); !in.at_end() && c != '\n'; c = in.get()) {
            text += static_cast<char>(c);
        }
        return text;
    };
    while (!in.at_end() && !line().empty()) {
        // header lines up to the empty one
    }
    // "-Y height +X width", the only layout the decoder reads.
    const std::string size = line();
    int height = 0;
    int width = 0;
    if (std::sscanf(size.c_str(), "-Y %d +X %d", &height, &width) != 2 || width < 8 ||
        width >= 32768) {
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
                    in.skip(count);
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

// The decoder takes a JPEG to start with any run of 0xFF bytes followed by 0xD8.
bool starts_as_jpeg(byte_reader& in) {
    int c = in.get();
    if (c != 0xFF) {
        return false;
    }
    while (c == 0xFF && !in.at_end()) {
        c = in.get();
    }
    return c == 0xD8;
}

bool starts_as_pnm(byte_reader& in) {
    const int p = in.get();
    const int kind = in.get();
    return p == 'P' && (kind == '5' || kind == '6');
}

bool starts_as_hdr(byte_reader& in) {
    std::string head;
    while (head.size() < 11 && !in.at_end()) {
        head += static_cast<char>(in.get());
    }
    return head.starts_with("#?RADIANCE\n") || head.starts_with("#?RGBE\n");
}

} // namespace

bool known_decoder_fault(std::FILE* file) {
    const long start = std::ftell(file);
    const auto rewind_to_start = [&] {
        std::fseek(file, start, SEEK_SET);
        return byte_reader(file);
    };
    bool fault = false;
    if (auto in = rewind_to_start(); starts_as_jpeg(in)) {
        fault = jpeg_tables_fault(in);
    } else if (auto in = rewind_to_start(); starts_as_hdr(in)) {
        fault = hdr_runs_past_end(in);
    } else if (auto in = rewind_to_start(); starts_as_pnm(in)) {
        fault = pnm_number_overflows(in);
    }
    std::fseek(file, start, SEEK_SET);
    return fault;
}

} // namespace pindrel
