#include "convert/convert.h"

namespace pindrel {

conversion convert_image(std::span<const std::uint8_t> bytes, const conversion_options&,
                         const load_options& load) {
    conversion result;
    auto loaded = load_image(bytes, load);
    if (!loaded.image) {
        result.reason = loaded.reason;
        return result;
    }
    result.picture = std::move(loaded.image);
    const grey_image image = result.image();
    result.greys = count_greys(image.pixels);
    // The width first: an image wrong in both sizes is told of its width.
    if ((image.width & 7) != 0) {
        result.what = conversion::outcome::width_not_multiple;
        return result;
    }
    if ((image.height & 7) != 0) {
        result.what = conversion::outcome::height_not_multiple;
        return result;
    }
    const auto levels = levels_of(result.greys);
    if (!levels) {
        result.what = conversion::outcome::too_many_colors;
        return result;
    }
    result.tiles.reserve(image.pixels.size() / 4);
    pack_in_bands(image, *levels, [&result](std::span<const std::uint8_t> band) {
        result.tiles.insert(result.tiles.end(), band.begin(), band.end());
    });
    result.what = conversion::outcome::converted;
    return result;
}

} // namespace pindrel
