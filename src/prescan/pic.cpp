// Softimage PIC: the size (stbi__pic_load).
#include "prescan/each_format.h"

namespace pindrel {

// stbi__pic_test_core
bool is_pic(byte_cursor in) {
    if (!reads(in, "\x53\x80\xF6\x34")) {
        return false;
    }
    // With the 4 bytes just matched, this puts the tag at offset 88.
    in.skip(84);
    return reads(in, "PICT");
}

void prescan_pic(byte_cursor in, const decoder_version&, prescan& found) {
    found.reading = decoder_reading::rgba;
    // Counted from the first byte: 4 + 84 + 4 ends just past the "PICT" tag; a file ending there
    // gives 0 by 0.
    in.skip(92);
    found.width = static_cast<std::uint32_t>(in.get16be());
    found.height = static_cast<std::uint32_t>(in.get16be());
}

} // namespace pindrel
