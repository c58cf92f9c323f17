#include "encode/encode.h"

namespace pindrel {

void pack_in_bands(const grey_image& image, const colour_rule& rule,
                   const std::function<void(std::span<const std::uint8_t>)>& take) {
    const auto band_pixels = static_cast<std::size_t>(image.width) * 8;
    std::vector<std::uint8_t> colours(band_pixels);
    std::vector<std::uint8_t> tiles(band_pixels / 4);
    for (std::size_t band = 0; band < image.pixels.size(); band += band_pixels) {
        if (rule.plan) {
            colour_by_plan(image, static_cast<std::int32_t>(band / (band_pixels / 8)), *rule.plan,
                           colours);
        } else {
            colour_pixels(image.pixels.subspan(band, band_pixels),
                          image.alpha.empty() ? image.alpha : image.alpha.subspan(band, band_pixels),
                          rule, colours);
        }
        pack_tiles(colours, image.width, 8, tiles);
        take(tiles);
    }
}

} // namespace pindrel
