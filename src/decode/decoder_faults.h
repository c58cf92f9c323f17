// Inputs that the image decoder is known to mishandle, recognised before it sees them.
#pragma once

#include "decode/header.h"
#include "decode/input.h"

namespace pindrel {

// True when decoding the input would corrupt memory or never end in the decoder: such an
// input is refused as undecodable.
//  - JPEG: a Huffman table with more than 256 codes overruns the decoder's tables, and a
//    scan that uses a table never defined reads them uninitialised.
//  - Radiance HDR: run-length data that ends early makes the decoder read zero counts
//    forever.
//  - PNM: a header number beyond an int overflows in the decoder.
// (Softimage PIC files, which crash the decoder when truncated, and 16-bit PNM files, which
// it converts to grey past the end of a buffer, are decoded differently instead: see
// decode.cpp.)
bool known_decoder_fault(image_input& input, const image_header& header);

} // namespace pindrel
