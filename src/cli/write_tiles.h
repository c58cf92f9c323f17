// The pipeline after decoding, band by band.
#pragma once

#include <cstdio>
#include <string_view>

#include "encode/encode.h"

namespace pindrel {

// Writes the image's tiles to `out` as the C array `name`: ranks, packs and writes one band of
// eight pixel rows at a time, through buffers sized for a band and used again for the next,
// so nothing the size of the image is made. `levels` are the image's own.
void write_tiles_in_bands(std::FILE* out, std::string_view name, const grey_image& image,
                          const grey_levels& levels);

} // namespace pindrel
