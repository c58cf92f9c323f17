// Photoshop PSD: the size (stbi__psd_load).
#include "prescan/each_format.h"

namespace pindrel {

// stbi__psd_test
bool is_psd(byte_cursor in) {
    return in.get32be() == 0x38425053;
}

// Rows, then columns.
void prescan_psd(byte_cursor in, const decoder_version&, prescan& found) {
    in.skip(14);
    found.height = in.get32be();
    found.width = in.get32be();
}

} // namespace pindrel
