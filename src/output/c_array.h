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

namespace pindrel {

// The declaration's first line.
std::string c_array_opening(std::string_view name);

// Appends the values of `bytes` to `text`; the first of them is value number `index` of the
// array, which decides where lines break.
void append_c_array_values(std::string& text, std::span<const std::uint8_t> bytes,
                           std::uint64_t index);

// The text after the last value.
inline constexpr std::string_view c_array_closing = "\n};\n";

// Writes the whole declaration to `out`, a block of values at a time.
void write_c_array(std::FILE* out, std::string_view name, std::span<const std::uint8_t> bytes);

} // namespace pindrel
