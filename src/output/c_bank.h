// A source in a switchable bank of a GBDK cartridge, as GBDK's bank macros make it:
//     #pragma bank 255
//
//     #include <gb/gb.h>
//
//     BANKREF(title_tiles)
//
//     const unsigned char title_tiles[] = { ...
// `#pragma bank N` before anything else puts the arrays in bank N (255: the one GBDK's bank
// packer chooses); BANKREF(NAME) records that bank under NAME, which a program reads with
// BANK(NAME) once its header has declared it with BANKREF_EXTERN(NAME).
#pragma once

#include <string>
#include <string_view>

namespace pindrel {

// The header that declares BANKREF, BANKREF_EXTERN and BANK.
inline constexpr std::string_view bank_include = "#include <gb/gb.h>\n";

// "#pragma bank N\n\n"
std::string bank_pragma(unsigned bank);
// "BANKREF(NAME)\n\n", in the source; "BANKREF_EXTERN(NAME)\n\n", in the header.
std::string bank_reference(std::string_view name);
std::string bank_reference_extern(std::string_view name);

} // namespace pindrel
