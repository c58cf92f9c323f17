// Radiance HDR: the header's lines as the decoder reads them (stbi__hdr_gettoken, as C
// strings: a line is cut at a NUL byte, and one that starts with a NUL ends the header), then
// its run-length scanlines (stbi__hdr_load), which versions before 2.28 read past the end of
// the input forever.
#include <cstdlib>
#include <cstring>
#include <string>

#include "prescan/each_format.h"

namespace pindrel {

namespace {

// The decoder reads a line into a buffer of this many bytes, with its terminating NUL.
constexpr std::size_t line_buffer = 1024;

// One line without its line feed, up to the NUL that the decoder's string ends at. The
// input's last byte is not taken, unless it is a line feed; a line too long for the buffer is
// cut, and the rest of it passed over.
std::string get_token(byte_cursor& in) {
    std::string line;
    int c = in.get8();
    while (!in.at_eof() && c != '\n') {
        line += static_cast<char>(c);
        if (line.size() == line_buffer - 1) {
            while (!in.at_eof() && in.get8() != '\n') {
            }
            break;
        }
        c = in.get8();
    }
    return line.substr(0, line.find('\0'));
}

// Whether a count byte of the run-length data would be read past the end.
bool runs_past_end(byte_cursor& in, int width, int height) {
    if (width < 8 || width >= 32768) {
        return false; // flat data, read in blocks that fail at the end
    }
    for (int y = 0; y < height; ++y) {
        const int c1 = in.get8();
        const int c2 = in.get8();
        const int length_high = in.get8();
        if (c1 != 2 || c2 != 2 || (length_high & 0x80) != 0) {
            return false; // flat data from here on
        }
        if (((length_high << 8) | in.get8()) != width) {
            return false; // refused by the decoder
        }
        for (int channel = 0; channel < 4; ++channel) {
            for (int x = 0; x < width;) {
                if (in.at_eof()) {
                    return true;
                }
                int count = in.get8();
                if (count > 128) {
                    count -= 128;
                    in.get8(); // the value repeated
                } else {
                    in.skip(count); // the values
                }
                if (count > width - x) {
                    return false; // refused by the decoder
                }
                x += count;
            }
        }
    }
    return false;
}

} // namespace

// stbi__hdr_test
bool is_hdr(byte_cursor in) {
    if (reads(in, "#?RADIANCE\n")) {
        return true;
    }
    in.rewind();
    return reads(in, "#?RGBE\n");
}

void prescan_hdr(byte_cursor in, const decoder_version& decoder, prescan& found) {
    get_token(in); // the signature, tested already
    bool valid = false;
    for (std::string token = get_token(in); !token.empty(); token = get_token(in)) {
        valid = valid || token == "FORMAT=32-bit_rle_rgbe";
    }
    const std::string size = get_token(in);
    if (!valid || !size.starts_with("-Y ")) {
        return;
    }
    char* rest = nullptr;
    const int height = static_cast<int>(std::strtol(size.c_str() + 3, &rest, 10));
    while (*rest == ' ') {
        ++rest;
    }
    if (std::strncmp(rest, "+X ", 3) != 0) {
        return;
    }
    const int width = static_cast<int>(std::strtol(rest + 3, nullptr, 10));
    found.width = static_cast<std::uint64_t>(std::llabs(width));
    found.height = static_cast<std::uint64_t>(std::llabs(height));
    if (width < 0 || height < 0 || width > (1 << 24) || height > (1 << 24)) {
        return; // refused by the decoder
    }
    if (decoder.hdr.runs_past_end && runs_past_end(in, width, height)) {
        found.fault = decoder_fault::hdr_runs_past_end;
    }
}

} // namespace pindrel
