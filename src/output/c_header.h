// A C header for GBDK sources: an include guard, #defines of numbers, and an extern declaration
// of each array with its size:
//     #ifndef TITLE_H
//     #define TITLE_H
//
//     #define TITLE_TILES_COUNT 42
//
//     extern const unsigned char title_tiles[672];
//
//     #endif
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pindrel {

struct c_define {
    std::string name;
    std::uint64_t value;
};

struct c_declaration {
    std::string name;
    std::uint64_t size;                       // in elements
    std::string type = "const unsigned char"; // of an element
    std::uint64_t element_bytes = 1;          // what an element takes in a Game Boy's memory
};

// `includes`: lines before the macros, such as "#include <gb/metasprites.h>\n"; `references`:
// text before the arrays' declarations, such as "BANKREF_EXTERN(title_tiles)\n\n".
std::string c_header(const std::string& guard, std::string_view includes,
                     std::span<const c_define> defines, std::string_view references,
                     std::span<const c_declaration> arrays);

} // namespace pindrel
