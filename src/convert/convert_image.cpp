#include "convert/convert.h"

namespace pindrel {

conversion convert_image(std::span<const std::uint8_t> bytes, const conversion_options& options,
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
    using outcome = conversion::outcome;
    result.what = (image.width & 7) != 0    ? outcome::width_not_multiple
                  : (image.height & 7) != 0 ? outcome::height_not_multiple
                  : options.form.tall_sprites && (image.height & 15)
                      ? outcome::height_not_multiple_of_16
                  : !levels                                   ? outcome::too_many_colors
                  : options.form.one_bit && levels->count > 2 ? outcome::more_than_two_colors
                                                              : outcome::converted;
    if (result.what != outcome::converted) {
        return result;
    }
    if (!options.map) {
        result.tiles = tiles_in_form(image, *levels, options.form);
        return result;
    }
    auto mapped = map_tiles(image, *levels, options.form.one_bit, options.first_tile);
    result.distinct_tiles = mapped.distinct;
    result.tile_limit = 256 - options.first_tile;
    if (mapped.distinct > result.tile_limit) {
        result.what = outcome::too_many_tiles;
        return result;
    }
    result.tiles = std::move(mapped.tiles);
    result.map = std::move(mapped.map);
    return result;
}

} // namespace pindrel
