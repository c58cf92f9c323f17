// The tile bytes as a C array declaration for GBDK sources:
//     const unsigned char NAME[] = {
//     	0xHH,0xHH,0xHH,0xHH,0xHH,0xHH,0xHH,0xHH,
//     	...
//     	0xHH,0xHH
//     };
// eight values to a line (or as many as asked: a map's row), each line indented by a tab, the
// name written exactly as given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace pindrel {

// Writes the whole declaration to `out`, `per_line` values to a line, in blocks of 64 KiB.
void write_c_array(std::FILE* out, std::string_view name, std::span<const std::uint8_t> bytes,
                   std::size_t per_line = 8);

} // namespace pindrel
