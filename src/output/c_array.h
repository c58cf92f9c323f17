// The tile bytes as a C array declaration for GBDK sources:
//     const unsigned char NAME[] = {
//     	0xHH,0xHH,0xHH,0xHH,0xHH,0xHH,0xHH,0xHH,
//     	...
//     	0xHH,0xHH
//     };
// eight values to a line, each line indented by a tab, the name written exactly as given. The
// text can be made in pieces, so that the bytes may come a few at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pindrel {

// The declaration's first line.
std::string c_array_opening(std::string_view name);

// The most characters c_array_values writes for `count` values.
constexpr std::size_t c_array_values_size(std::size_t count) {
    return count * 7 + 8;
}

// Writes the text of the values `bytes` to the start of `text`, which holds at least
// c_array_values_size(bytes.size()) characters, and returns how many it wrote. The first of
// the values is value number `index` of the array, which decides where lines break.
std::size_t c_array_values(std::span<char> text, std::span<const std::uint8_t> bytes,
                           std::uint64_t index);

// The text after the last value.
inline constexpr std::string_view c_array_closing = "\n};\n";

// Writes a declaration to `out` as its values come, a piece at a time: the opening at once,
// the values' text in blocks of 64 KiB or more, the closing at finish().
class c_array_writer {
  public:
    c_array_writer(std::FILE* out, std::string_view name);
    void add(std::span<const std::uint8_t> bytes);
    void finish();

  private:
    void flush();

    std::FILE* out_;
    std::vector<char> text_;
    std::size_t held_ = 0;
    std::uint64_t index_ = 0;
};

// Writes the whole declaration to `out`, a block of values at a time.
void write_c_array(std::FILE* out, std::string_view name, std::span<const std::uint8_t> bytes);

} // namespace pindrel
