#include "output/c_array.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace pindrel {

namespace {

// ",0xHH" for every byte value, padded to 8 bytes so each copy is one fixed-size move.
constexpr auto hex_values = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 8>, 256> table{};
    for (int v = 0; v < 256; ++v) {
        table[v] = {',', '0', 'x', digits[v >> 4], digits[v & 0xF], 0, 0, 0};
    }
    return table;
}();

// Text is written out in blocks of about this much.
constexpr std::size_t text_block = std::size_t{1} << 16;

// The values after a line's first, each as ",0xHH": `count` of them, or, known when compiled,
// `Count` (the tile arrays' lines of eight, copied without a loop to count).
template <std::size_t Count = 0>
char* rest_of_line(char* at, const std::uint8_t* values, std::size_t count = Count) {
    for (std::size_t k = 0; k < (Count != 0 ? Count : count); ++k) {
        std::memcpy(at + 5 * k, hex_values[values[k]].data(), 8);
    }
    return at + 5 * (Count != 0 ? Count : count);
}

} // namespace

void write_c_array(std::FILE* out, std::string_view name, std::span<const std::uint8_t> bytes,
                   std::size_t per_line) {
    const std::string opening = "const unsigned char " + std::string(name) + "[] = {\n";
    std::fwrite(opening.data(), 1, opening.size(), out);
    // A line: its break and tab (none before the first), its first value, then ",0xHH" for
    // each of the rest; each value's copy writes 8 characters, the last 3 of them overwritten.
    const std::size_t most_on_line = 2 + 1 + 4 + 5 * per_line + 8;
    std::vector<char> text(text_block + most_on_line);
    char* at = text.data();
    for (std::size_t start = 0; start < bytes.size(); start += per_line) {
        if (start != 0) {
            *at++ = ',';
            *at++ = '\n';
        }
        *at++ = '\t';
        std::memcpy(at, hex_values[bytes[start]].data() + 1, 4);
        at += 4;
        const std::size_t rest = std::min(start + per_line, bytes.size()) - start - 1;
        at = rest == 7 ? rest_of_line<7>(at, &bytes[start + 1])
                       : rest_of_line(at, &bytes[start + 1], rest);
        if (static_cast<std::size_t>(at - text.data()) >= text_block) {
            std::fwrite(text.data(), 1, static_cast<std::size_t>(at - text.data()), out);
            at = text.data();
        }
    }
    std::memcpy(at, "\n};\n", 4);
    at += 4;
    std::fwrite(text.data(), 1, static_cast<std::size_t>(at - text.data()), out);
}

} // namespace pindrel
