#include "output/c_array.h"

#include <algorithm>
#include <array>
#include <cstring>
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

} // namespace

std::string c_array_opening(std::string_view name) {
    return "const unsigned char " + std::string(name) + "[] = {\n";
}

std::size_t c_array_values(std::span<char> text, std::span<const std::uint8_t> bytes,
                           std::uint64_t index) {
    // Each value but the very first follows a comma; a line break and a tab come before the
    // values at multiples of 8, so a value takes at most 7 characters (",\n\t0xHH"). A line's
    // eight values go out with fixed-size copies of 8, which the last 8 characters make room
    // for.
    char* at = text.data();
    std::size_t i = 0;
    const auto one_value = [&] {
        if (index % 8 == 0) {
            std::memcpy(at, ",\n\t", 3);
            at += index == 0 ? 0 : 2;
            *at++ = '\t';
            std::memcpy(at, hex_values[bytes[i]].data() + 1, 4);
            at += 4;
        } else {
            std::memcpy(at, hex_values[bytes[i]].data(), 8);
            at += 5;
        }
        ++i;
        ++index;
    };
    while (i < bytes.size() && index % 8 != 0) {
        one_value();
    }
    for (; bytes.size() - i >= 8; i += 7, index += 7) {
        one_value(); // starts the line
        for (std::size_t k = 0; k < 7; ++k) {
            std::memcpy(at + 5 * k, hex_values[bytes[i + k]].data(), 8);
        }
        at += 35;
    }
    while (i < bytes.size()) {
        one_value();
    }
    return static_cast<std::size_t>(at - text.data());
}

// Text is written out in blocks of at least this much.
constexpr std::size_t text_block = std::size_t{1} << 16;

c_array_writer::c_array_writer(std::FILE* out, std::string_view name) : out_(out) {
    const std::string opening = c_array_opening(name);
    std::fwrite(opening.data(), 1, opening.size(), out_);
}

void c_array_writer::add(std::span<const std::uint8_t> bytes) {
    const std::size_t needed = held_ + c_array_values_size(bytes.size());
    if (text_.size() < needed) {
        text_.resize(std::max(needed, text_block + c_array_values_size(bytes.size())));
    }
    held_ += c_array_values(std::span(text_).subspan(held_), bytes, index_);
    index_ += bytes.size();
    if (held_ >= text_block) {
        flush();
    }
}

void c_array_writer::finish() {
    flush();
    std::fwrite(c_array_closing.data(), 1, c_array_closing.size(), out_);
}

void c_array_writer::flush() {
    std::fwrite(text_.data(), 1, held_, out_);
    held_ = 0;
}

void write_c_array(std::FILE* out, std::string_view name, std::span<const std::uint8_t> bytes) {
    c_array_writer writer(out, name);
    constexpr std::size_t piece = 8192;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        writer.add(bytes.subspan(at, std::min(piece, bytes.size() - at)));
    }
    writer.finish();
}

} // namespace pindrel
