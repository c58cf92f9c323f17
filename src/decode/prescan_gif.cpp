// A GIF claims its whole screen, not the size of its first frame: the decoder makes the
// screen (9 bytes a pixel) before it reads a frame, and the converted picture is the screen,
// with the frame drawn on it. So a first frame far smaller than the screen, in a file whose
// bytes could not fill that screen, is refused as a claim the file cannot hold.
#include "decode/prescan_formats.h"

namespace pindrel {

// stbi__gif_header
void gif_screen(byte_cursor in, prescan& found) {
    in.skip(6);
    found.width = static_cast<std::uint32_t>(in.get16le());
    found.height = static_cast<std::uint32_t>(in.get16le());
}

} // namespace pindrel
