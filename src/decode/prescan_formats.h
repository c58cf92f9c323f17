// The pre-scan of the formats whose headers take more than a fixed field or two to read, each
// in a file of its own. Each reads from the first byte, as the decoder does.
#pragma once

#include "decode/byte_cursor.h"
#include "decode/prescan.h"

namespace pindrel {

void gif_screen(byte_cursor in, prescan& found); // prescan_gif.cpp
bool is_jpeg(byte_cursor in);                    // prescan_jpeg.cpp
void prescan_jpeg(byte_cursor in, const decoder_version& decoder, prescan& found);
void prescan_pnm(byte_cursor in, const decoder_version& decoder, prescan& found); // prescan_pnm.cpp
void prescan_hdr(byte_cursor in, const decoder_version& decoder, prescan& found); // prescan_hdr.cpp

} // namespace pindrel
