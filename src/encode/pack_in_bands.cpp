/*
 * Packs a picture into 2-bit tiles, handing `take` one row of tiles at a time.
 */
#include "encode/encode.h"

namespace pindrel {

// `take` must finish with the bytes before it returns: the next band overwrites them.
void pack_in_bands(const grey_image& image, const colour_rule& rule,
                   const std::function<void(std::span<const std::uint8_t>)>& take) {
    const auto band_pixels = static_cast<std::size_t>(image.width) * 8;
    // A 160-wide band's 1,280 pixels, at 2 bits each, take 320 bytes.
    std::vector<std::uint8_t> tiles(band_pixels / 4);
    if (rule.plan) { // the tiles' bytes through their palettes, of the places read before
        for (std::size_t row = 0; row < static_cast<std::size_t>(image.height) / 8; ++row) {
            colour_by_plan(*rule.plan, row, tiles);
            take(tiles);
        }
        return;
    }
    std::vector<std::uint8_t> colours(band_pixels);
    for (std::size_t band = 0; band < image.pixel_count(); band += band_pixels) {
        // An absent alpha stays empty: a subspan past its end is undefined.
        colour_pixels(image.pixels.subspan(band, band_pixels),
                      image.alpha.empty() ? image.alpha : image.alpha.subspan(band, band_pixels),
                      rule, colours);
        pack_tiles(colours, image.width, 8, tiles);
        take(tiles);
    }
}

} // namespace pindrel
