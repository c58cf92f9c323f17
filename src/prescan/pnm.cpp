// PNM: the header's numbers as the decoder reads them (stbi__pnm_info), into an int that a
// number beyond INT_MAX overflows (or, from 2.28, that the decoder refuses).
#include <climits>

#include "prescan/each_format.h"

namespace pindrel {

namespace {

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// stbi__pnm_skip_whitespace: blanks, and comments to the end of their line.
void skip_whitespace(byte_cursor& in, int& c) {
    for (;;) {
        while (!in.at_eof() && is_space(c)) {
            c = in.get8();
        }
        if (in.at_eof() || c != '#') {
            return;
        }
        while (!in.at_eof() && c != '\n' && c != '\r') {
            c = in.get8();
        }
    }
}

// stbi__pnm_getinteger: a digit read as the input's last byte is not counted.
std::uint64_t get_integer(byte_cursor& in, int& c, bool overflows, prescan& found) {
    std::uint64_t value = 0;
    while (!in.at_eof() && c >= '0' && c <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > INT_MAX) {
            if (overflows) {
                found.fault = decoder_fault::pnm_number_overflow;
            }
            value = std::uint64_t{1} << 32; // and so on: the number is beyond an int
        }
        c = in.get8();
    }
    return value;
}

} // namespace

// stbi__pnm_test
bool is_pnm(byte_cursor in) {
    const int p = in.get8();
    const int t = in.get8();
    return p == 'P' && (t == '5' || t == '6');
}

void prescan_pnm(byte_cursor in, const decoder_version& decoder, prescan& found) {
    const bool overflows = decoder.pnm.number_overflow;
    in.skip(2); // "P5" or "P6"
    int c = in.get8();
    skip_whitespace(in, c);
    found.width = get_integer(in, c, overflows, found);
    skip_whitespace(in, c);
    found.height = get_integer(in, c, overflows, found);
    skip_whitespace(in, c);
    if (get_integer(in, c, overflows, found) > 255) { // 16-bit samples
        found.reading = decoder_reading::own_16_bit;
    }
}

} // namespace pindrel
