// GIF: the screen and the first frame (stbi__gif_header, stbi__gif_load_next). The decoder
// makes the whole screen, 9 bytes a pixel, before it reads a frame, and the picture converted
// is the screen with the first frame drawn on it; but only the frame's pixels are coded in
// the file's bytes. So the frame is what the file must hold, and the screen beyond it is
// bounded by the decoder's memory budget (decode/limits.cpp).
#include "prescan/each_format.h"

namespace pindrel {

namespace {

// The walk to the first image descriptor, as the decoder makes it; false where the decoder
// fails first.
bool first_frame(byte_cursor& in, prescan& found) {
    for (;;) {
        switch (in.get8()) {
        case 0x2C:      // image descriptor
            in.skip(4); // where it goes on the screen
            found.frame_width = static_cast<std::uint32_t>(in.get16le());
            found.frame_height = static_cast<std::uint32_t>(in.get16le());
            return true;
        case 0x21: { // an extension
            int length = 0;
            if (in.get8() == 0xF9) { // graphic control
                length = in.get8();
                if (length != 4) {
                    in.skip(length); // and the decoder reads the next block as a tag
                    break;
                }
                in.skip(4);
            }
            while ((length = in.get8()) != 0) {
                in.skip(length);
            }
            break;
        }
        default: // the end of the stream, before any frame, or what the decoder does not know
            return false;
        }
    }
}

} // namespace

// stbi__gif_test_raw
bool is_gif(byte_cursor in) {
    if (!reads(in, "GIF8")) {
        return false;
    }
    const int version = in.get8();
    return (version == '9' || version == '7') && in.get8() == 'a';
}

void prescan_gif(byte_cursor in, const decoder_version&, prescan& found) {
    in.skip(6);
    found.width = static_cast<std::uint32_t>(in.get16le());
    found.height = static_cast<std::uint32_t>(in.get16le());
    const int flags = in.get8();
    in.skip(2); // background, aspect ratio
    if ((flags & 0x80) != 0) {
        in.skip(3 * (2 << (flags & 7))); // the global colour table
    }
    found.frame_width = 0;
    found.frame_height = 0;
    first_frame(in, found);
}

} // namespace pindrel
