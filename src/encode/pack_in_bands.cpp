#include "encode/encode.h"

namespace pindrel {

void pack_in_bands(const grey_image& image, const grey_levels& levels,
                   const std::function<void(std::span<const std::uint8_t>)>& take) {
    const auto band_pixels = static_cast<std::size_t>(image.width) * 8;
    std::vector<std::uint8_t> indices(band_pixels);
    std::vector<std::uint8_t> tiles(band_pixels / 4);
    for (std::size_t band = 0; band < image.pixels.size(); band += band_pixels) {
        rank_by_brightness(image.pixels.subspan(band, band_pixels), levels, indices);
        pack_tiles(indices, image.width, 8, tiles);
        take(tiles);
    }
}

} // namespace pindrel
