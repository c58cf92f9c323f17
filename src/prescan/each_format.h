// The pre-scan of each format, one file a format (png.cpp, bmp.cpp, ...): its signature test,
// as the decoder's, and its header reader, which fills in what the input claims. Each reads
// from the first byte, as the decoder does.
#pragma once

#include "prescan/byte_cursor.h"
#include "prescan/prescan.h"

namespace pindrel {

#define PINDREL_FORMAT_DECLARATIONS(name)                                                          \
    bool is_##name(byte_cursor in);                                                                \
    void prescan_##name(byte_cursor in, const decoder_version& decoder, prescan& found);
PINDREL_FORMATS(PINDREL_FORMAT_DECLARATIONS)
#undef PINDREL_FORMAT_DECLARATIONS

// Whether the next bytes are `text`.
inline bool reads(byte_cursor& in, std::string_view text) {
    for (const char c : text) {
        if (in.get8() != static_cast<unsigned char>(c)) {
            return false;
        }
    }
    return true;
}

} // namespace pindrel
