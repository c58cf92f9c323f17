#include "convert/convert.h"

namespace pindrel {

namespace {

using outcome = conversion::outcome;

// Whether the picture can be converted with the options, and how its pixels become colour
// numbers; where it cannot, `result` says why. The width first: an image wrong in both sizes is
// told of its width.
std::optional<colour_rule> colours_of(const grey_image& image, const conversion_options& options,
                                      conversion& result) {
    result.what = outcome::converted;
    const auto refuse = [&result](outcome why, std::size_t pixel = 0) {
        result.what = why;
        result.pixel = pixel;
        return std::nullopt;
    };
    if ((image.width & 7) != 0) {
        return refuse(outcome::width_not_multiple);
    }
    if ((image.height & 7) != 0) {
        return refuse(outcome::height_not_multiple);
    }
    if (options.form.tall_sprites && (image.height & 15) != 0) {
        return refuse(outcome::height_not_multiple_of_16);
    }
    if (const auto pixel = partly_see_through(image.alpha)) {
        return refuse(outcome::partly_see_through, *pixel);
    }
    const auto first = static_cast<std::uint8_t>(options.transparent ? 1 : 0);
    if (options.greys.count > 0) {
        if (const auto pixel = grey_not_among(image.pixels, image.alpha, options.greys)) {
            return refuse(outcome::grey_not_listed, *pixel);
        }
        return colour_rule{options.greys, true, first};
    }
    const auto levels = find_grey_levels(image.pixels, image.alpha);
    const bool one_bit = options.form.one_bit;
    if (!options.transparent) {
        if (!levels) {
            return refuse(outcome::too_many_colors);
        }
        if (one_bit && levels->count > 2) {
            return refuse(outcome::more_than_two_colors);
        }
    } else {
        if (!levels || levels->count > 3) {
            return refuse(outcome::too_many_opaque_colors);
        }
        if (one_bit && levels->count > 1) {
            return refuse(outcome::more_than_one_opaque_color);
        }
    }
    return colour_rule{*levels, false, first};
}

// A decoded tileset's own conversion: its distinct tiles, numbered from the first tile.
std::shared_ptr<conversion> tileset_of(decode_result decoded, const conversion_options& options) {
    auto set = std::make_shared<conversion>();
    if (!decoded.image) {
        set->reason = decoded.reason;
        return set;
    }
    set->picture = std::move(decoded.image);
    const auto rule = colours_of(set->image(), options, *set);
    if (!rule) {
        return set;
    }
    auto mapped = map_tiles(set->image(), *rule, options.form.one_bit, options.first_tile);
    set->distinct_tiles = mapped.distinct;
    set->tile_limit = 256 - options.first_tile;
    if (mapped.distinct > set->tile_limit) {
        set->what = outcome::too_many_tiles;
        return set;
    }
    set->tiles = std::move(mapped.tiles);
    return set;
}

conversion cut_into_metasprites(conversion result, const colour_rule& rule,
                                const conversion_options& options) {
    const auto& layout = *options.metasprites;
    const grey_image image = result.image();
    result.frame_width = layout.width;
    result.frame_height = layout.height;
    if (image.width % layout.width != 0 || image.height % layout.height != 0) {
        result.what = outcome::not_whole_frames;
        return result;
    }
    auto sheet = cut_metasprites(image, rule, options.form, layout);
    result.distinct_tiles = sheet.distinct;
    if (sheet.distinct > 256) {
        result.what = outcome::too_many_sprite_tiles;
        return result;
    }
    if (sheet.too_far_apart) {
        result.what = outcome::sprites_too_far_apart;
        result.frame = *sheet.too_far_apart;
        return result;
    }
    result.tiles = std::move(sheet.tiles);
    result.frames = std::move(sheet.frames);
    return result;
}

} // namespace

conversion convert_image(std::span<const std::uint8_t> bytes, const conversion_options& options,
                         const load_options& load,
                         std::optional<std::span<const std::uint8_t>> tileset) {
    conversion result;
    std::vector<std::span<const std::uint8_t>> inputs{bytes};
    if (tileset) {
        inputs.push_back(*tileset);
    }
    auto decoded = load_images(inputs, load);
    if (!decoded[0].image && (decoded[0].reason != refusal::none || !tileset)) {
        result.reason = decoded[0].reason;
        return result;
    }
    if (decoded[0].image) {
        result.picture = std::move(decoded[0].image);
        if (!options.transparent) { // seen, not counted
            result.alpha_seen = std::move(result.picture->alpha_values);
            result.picture->alpha_values.clear();
        }
    }
    std::optional<colour_rule> rule;
    if (result.picture) {
        rule = colours_of(result.image(), options, result);
        if (!rule) {
            return result;
        }
    }
    std::vector<std::uint8_t> known;
    if (tileset) {
        result.tileset = tileset_of(std::move(decoded[1]), options);
        if (result.tileset->what != outcome::converted) {
            result.what = outcome::tileset_refused;
            return result;
        }
        known = result.tileset->tiles;
        result.tileset_tiles = known.size() / options.form.tile_size();
    }
    if (options.metasprites) {
        return cut_into_metasprites(std::move(result), *rule, options);
    }
    if (!options.map) {
        result.tiles = tiles_in_form(result.image(), *rule, options.form);
        return result;
    }
    auto mapped = map_tiles(result.image(), *rule, options.form.one_bit, options.first_tile, known);
    result.distinct_tiles = mapped.distinct;
    result.tile_limit = 256 - options.first_tile;
    if (result.tileset_tiles + mapped.distinct > result.tile_limit) {
        result.what = outcome::too_many_tiles;
        return result;
    }
    result.tiles = std::move(mapped.tiles);
    result.map = std::move(mapped.map);
    return result;
}

} // namespace pindrel
