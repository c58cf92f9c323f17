// The tile bytes as a C array declaration for GBDK sources.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

namespace pindrel {

// Writes "const unsigned char NAME[] = {", the bytes as 0xHH eight to a line, each line
// indented by a tab, and "};". The name is written exactly as given.
void write_c_array(std::ostream& out, std::string_view name, std::span<const std::uint8_t> bytes);

} // namespace pindrel
