// Truevision TGA: the one format without a signature, told by plausible header fields.
#include "prescan/each_format.h"

namespace pindrel {

// stbi__tga_test
bool is_tga(byte_cursor in) {
    in.get8(); // offset
    const int color_type = in.get8();
    if (color_type > 1) {
        return false;
    }
    const int image_type = in.get8();
    if (color_type == 1) {
        if (image_type != 1 && image_type != 9) {
            return false;
        }
        // Three bytes are read by now. Both branches must end at byte 12, where the width stands:
        // 3 + 4 + 1 + 4 here, 3 + 9 in the other. A change to one skip has to keep that sum.
        in.skip(4);
        const int entry_bits = in.get8();
        if (entry_bits != 8 && entry_bits != 15 && entry_bits != 16 && entry_bits != 24 &&
            entry_bits != 32) {
            return false;
        }
        in.skip(4);
    } else {
        if (image_type != 2 && image_type != 3 && image_type != 10 && image_type != 11) {
            return false;
        }
        in.skip(9);
    }
    if (in.get16le() < 1 || in.get16le() < 1) {
        return false;
    }
    const int bits = in.get8();
    // With a colour map the pixels are indices into it, so of the depths allowed below only 8 and
    // 16 remain.
    if (color_type == 1 && bits != 8 && bits != 16) {
        return false;
    }
    return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// stbi__tga_load
void prescan_tga(byte_cursor in, const decoder_version&, prescan& found) {
    // The same byte 12 that is_tga reaches, skipped to directly because the test worked on its own
    // copy of the cursor.
    in.skip(12);
    found.width = static_cast<std::uint32_t>(in.get16le());
    found.height = static_cast<std::uint32_t>(in.get16le());
}

} // namespace pindrel
