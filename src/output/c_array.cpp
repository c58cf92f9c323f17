#include "output/c_array.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pindrel {

namespace {

// "0xHH," for every byte value, padded to 8 bytes so each copy is one fixed-size move.
constexpr auto hex_values = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 8>, 256> table{};
    for (int v = 0; v < 256; ++v) {
        table[v] = {'0', 'x', digits[v >> 4], digits[v & 0xF], ',', 0, 0, 0};
    }
    return table;
}();

} // namespace

void write_c_array(std::ostream& out, std::string_view name, std::span<const std::uint8_t> bytes) {
    // Lines of eight values read "\t0xHH,...,0xHH,\n"; the very last comma is left out. Text
    // goes out in large blocks: a write per value would cost more than all the encoding.
    constexpr std::size_t line_bytes = 1 + 8 * 5 + 1;
    constexpr std::size_t block_lines = 1560;
    char block[block_lines * line_bytes + 8];

    out << "const unsigned char " << name << "[] = {\n";
    for (std::size_t line = 0; line < bytes.size(); line += 8 * block_lines) {
        const std::size_t end = std::min(bytes.size(), line + 8 * block_lines);
        char* at = block;
        for (std::size_t j = line; j < end; ++j) {
            if (j % 8 == 0) {
                *at++ = '\t';
            }
            std::memcpy(at, hex_values[bytes[j]].data(), 8);
            at += 5;
            if (j % 8 == 7) {
                *at++ = '\n';
            }
        }
        if (end == bytes.size() && at != block) {
            at -= (end % 8 == 0) ? 2 : 1; // drop the last comma (and its line break)
        }
        out.write(block, at - block);
    }
    out << "\n};\n";
}

} // namespace pindrel
