// Inputs that the image decoder is known to mishandle, recognised before it sees them.
#pragma once

#include <cstdio>

namespace pindrel {

// True when decoding the file (from its current position, which is kept) would corrupt
// memory or never end in the decoder: such a file is refused as undecodable.
//  - JPEG: a Huffman table with more than 256 codes overruns the decoder's tables, and a
//    scan that uses a table never defined reads them uninitialised.
//  - Radiance HDR: run-length data that ends early makes the decoder read zero counts
//    forever.
//  - PNM: a header number beyond an int overflows in the decoder.
// (Softimage PIC files, which crash the decoder when truncated, are decoded differently
// instead: see decode.cpp.)
bool known_decoder_fault(std::FILE* file);

} // namespace pindrel
