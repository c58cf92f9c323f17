#include "encode/encode.h"

#include <array>

namespace pindrel {

std::optional<std::vector<std::uint8_t>> build_color_indices(const grey_image& image) {
    // Find the levels first, failing at the first fifth one, then map through a rank table.
    std::array<bool, 256> present{};
    int levels = 0;
    for (std::uint8_t grey : image.pixels) {
        if (!present[grey]) {
            if (levels == 4) {
                return std::nullopt;
            }
            present[grey] = true;
            ++levels;
        }
    }

    // Scanning from white down, each present level's rank is the count of levels seen so far.
    std::array<std::uint8_t, 256> rank{};
    std::uint8_t brighter = 0;
    for (int grey = 255; grey >= 0; --grey) {
        rank[grey] = brighter;
        if (present[grey]) {
            ++brighter;
        }
    }

    std::vector<std::uint8_t> indices(image.pixels.size());
    for (std::size_t p = 0; p < indices.size(); ++p) {
        indices[p] = rank[image.pixels[p]];
    }
    return indices;
}

} // namespace pindrel
