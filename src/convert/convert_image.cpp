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
    // The width first: an image wrong in both sizes is told of its width.
    const auto levels = find_grey_levels(image.pixels);
    result.what = (image.width & 7) != 0    ? conversion::outcome::width_not_multiple
                  : (image.height & 7) != 0 ? conversion::outcome::height_not_multiple
                  : !levels                 ? conversion::outcome::too_many_colors
                                            : conversion::outcome::converted;
    if (result.what != conversion::outcome::converted) {
        return result;
    }
    result.tiles.reserve(image.pixels.size() / 4);
    pack_in_bands(image, *levels, [&result](std::span<const std::uint8_t> band) {
        result.tiles.insert(result.tiles.end(), band.begin(), band.end());
    });
    return result;
}

} // namespace pindrel
