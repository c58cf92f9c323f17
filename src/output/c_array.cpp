#include "output/c_array.h"

#include <string>

namespace pindrel {

namespace {

void append_hex(std::string& text, std::uint8_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    text += '0';
    text += 'x';
    text += digits[value >> 4];
    text += digits[value & 0xF];
}

} // namespace

void write_c_array(std::ostream& out, std::string_view name, std::span<const std::uint8_t> bytes) {
    // Text goes out in large blocks: one formatted write per byte would dominate the run time.
    constexpr std::size_t block = 1 << 16;
    std::string text;
    text.reserve(block + 64);
    text.append("const unsigned char ").append(name).append("[] = {\n");

    for (std::size_t j = 0; j < bytes.size(); ++j) {
        if (j == 0) {
            text += '\t';
        } else if (j % 8 == 0) {
            text += ",\n\t";
        } else {
            text += ',';
        }
        append_hex(text, bytes[j]);
        if (text.size() >= block) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    text.append("\n};\n");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace pindrel
