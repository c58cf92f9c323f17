#include "convert/convert.h"

#include <algorithm>

namespace pindrel {

namespace {

using outcome = conversion::outcome;

bool refuse(conversion& result, outcome why, std::size_t pixel = 0) {
    result.what = why;
    result.pixel = pixel;
    return false;
}

// Whether the picture's size fits whole tiles, and its alpha the options; where not, `result`
// says why. The width first: an image wrong in both sizes is told of its width.
bool fits(const grey_image& image, const conversion_options& options, conversion& result) {
    result.what = outcome::converted;
    if ((image.width & 7) != 0) {
        return refuse(result, outcome::width_not_multiple);
    }
    if ((image.height & 7) != 0) {
        return refuse(result, outcome::height_not_multiple);
    }
    if (options.form.tall_sprites && (image.height & 15) != 0) {
        return refuse(result, outcome::height_not_multiple_of_16);
    }
    if (const auto pixel = partly_see_through(image.alpha)) {
        return refuse(result, outcome::partly_see_through, *pixel);
    }
    return true;
}

// How a picture that fits (above) has its pixels become colour numbers by their greys; where
// it cannot, `result` says why.
std::optional<colour_rule> colours_of(const grey_image& image, const conversion_options& options,
                                      conversion& result) {
    const auto refuse = [&result](outcome why, std::size_t pixel = 0) {
        result.what = why;
        result.pixel = pixel;
        return std::nullopt;
    };
    const auto first = static_cast<std::uint8_t>(options.transparent ? 1 : 0);
    if (options.greys.count > 0) {
        if (const auto pixel = grey_not_among(image.pixels, image.alpha, options.greys)) {
            return refuse(outcome::grey_not_listed, *pixel);
        }
        return colour_rule{options.greys, true, first};
    }
    const auto levels = find_grey_levels(image.pixels, image.alpha);
    const bool one_bit = options.form.one_bit;
    // More greys than the colours hold: how many, and the first pixel of the first past them.
    const auto too_many = [&](outcome why, std::size_t room) {
        const auto firsts = first_of_each_grey(image.pixels, image.alpha);
        result.colour_count = static_cast<int>(firsts.size());
        return refuse(why, firsts.at(room));
    };
    if (!options.transparent) {
        if (!levels) {
            return too_many(outcome::too_many_colors, 4);
        }
        if (one_bit && levels->count > 2) {
            return refuse(outcome::more_than_two_colors);
        }
    } else {
        if (!levels || levels->count > 3) {
            return too_many(outcome::too_many_opaque_colors, 3);
        }
        if (one_bit && levels->count > 1) {
            return refuse(outcome::more_than_one_opaque_color);
        }
    }
    return colour_rule{*levels, false, first};
}

// The colours a palette holds besides see-through colour 0: 3 with `transparent`, else 4.
int palette_room(const conversion_options& options) {
    return options.transparent ? 3 : 4;
}

// For the Game Boy Color, each unit's colours, of a picture that fits; where a unit holds more
// than a palette, `result` says which (the pixel at its top left) and how many.
std::optional<unit_colours> units_of(const grey_image& image, const conversion_options& options,
                                     conversion& result) {
    const int unit_height = options.form.tall_sprites ? 16 : 8;
    unit_colours units = colours_of_units(image, unit_height, palette_room(options));
    if (units.crowded) {
        const std::size_t unit = *units.crowded;
        const auto width = static_cast<std::size_t>(image.width);
        refuse(result, outcome::crowded_tile,
               unit / units.across * static_cast<std::size_t>(unit_height) * width +
                   unit % units.across * 8);
        result.colour_count = units.crowded_count;
        result.palette_room = palette_room(options);
        return std::nullopt;
    }
    return units;
}

// The palettes of the units, `kept` first (a tileset's), then the fewest more that hold the
// units' colours that those do not; and each unit's. Where more than 8 are needed, or the
// search ran out, `result` says so.
std::optional<colour_plan> plan_of(const grey_image& image, const unit_colours& units,
                                   const conversion_options& options,
                                   std::span<const gbc_palette> kept, conversion& result) {
    const auto held = [&kept](const colour_set& set) {
        return std::any_of(kept.begin(), kept.end(), [&set](const gbc_palette& p) {
            const auto begin = p.entries.begin() + p.first;
            return std::all_of(set.colours.begin(), set.colours.begin() + set.count,
                               [&](gbc_colour c) {
                                   return std::find(begin, begin + p.count, c) != begin + p.count;
                               });
        });
    };
    std::vector<colour_set> wanted;
    for (const auto& set : units.sets) {
        if (!held(set)) {
            wanted.push_back(set);
        }
    }
    const palette_grouping groups = fewest_palettes(wanted, palette_room(options));
    const std::size_t needed = kept.size() + (groups.finished ? groups.palettes.size() : groups.at_least);
    if (needed > 8) {
        refuse(result, outcome::too_many_palettes);
        result.palettes_needed = needed;
        result.proved = groups.finished;
        return std::nullopt;
    }
    if (!groups.finished) {
        refuse(result, outcome::palettes_unfound);
        result.palettes_needed = needed;
        return std::nullopt;
    }
    return plan_colours(image, units, groups.palettes, kept,
                        static_cast<std::uint8_t>(options.transparent ? 1 : 0), options.map,
                        options.flips);
}

// How a map numbers its tiles with the options: for the Game Boy Color, in two banks, and
// mirrored tiles flipped where asked.
map_numbering numbering_of(const conversion_options& options) {
    return {options.first_tile, options.cgb && options.flips, options.cgb};
}

// A decoded tileset's own conversion: its distinct tiles, numbered from the first tile (and for
// the Game Boy Color, its palettes).
std::shared_ptr<conversion> tileset_of(decode_result decoded, const conversion_options& options) {
    auto set = std::make_shared<conversion>();
    if (!decoded.image) {
        set->reason = decoded.reason;
        return set;
    }
    set->picture = std::move(decoded.image);
    const grey_image image = set->image();
    if (!fits(image, options, *set)) {
        return set;
    }
    std::optional<colour_plan> plan;
    std::optional<colour_rule> rule;
    if (options.cgb) {
        const auto units = units_of(image, options, *set);
        plan = units ? plan_of(image, *units, options, {}, *set) : std::nullopt;
        if (!plan) {
            return set;
        }
        rule = colour_rule{{}, false, 0, &*plan};
    } else {
        rule = colours_of(image, options, *set);
        if (!rule) {
            return set;
        }
    }
    const map_numbering numbering = numbering_of(options);
    auto mapped = map_tiles(image, *rule, options.form.one_bit, numbering);
    set->distinct_tiles = mapped.distinct;
    set->tile_limit = static_cast<unsigned>(numbering.limit());
    if (mapped.distinct > set->tile_limit) {
        set->what = outcome::too_many_tiles;
        return set;
    }
    set->tiles = std::move(mapped.tiles);
    if (plan) {
        set->palettes = plan->palettes;
    }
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

// The conversion of a decoded picture (none where only its tileset was refused) and its
// tileset's, where there is one.
conversion convert_decoded(std::optional<decoded_image> picture,
                           std::optional<decode_result> tileset,
                           const conversion_options& options) {
    conversion result;
    if (picture) {
        result.picture = std::move(picture);
        if (!options.transparent) { // seen, not counted
            result.alpha_seen = std::move(result.picture->alpha_values);
            result.picture->alpha_values.clear();
        }
    }
    std::optional<colour_rule> rule;
    std::optional<unit_colours> units;
    const grey_image image = result.image();
    if (result.picture) {
        if (!fits(image, options, result)) {
            return result;
        }
        if (options.cgb) {
            units = units_of(image, options, result);
            if (!units) {
                return result;
            }
        } else {
            rule = colours_of(image, options, result);
            if (!rule) {
                return result;
            }
        }
    }
    std::vector<std::uint8_t> known;
    std::span<const gbc_palette> kept;
    if (tileset) {
        result.tileset = tileset_of(std::move(*tileset), options);
        if (result.tileset->what != outcome::converted) {
            result.what = outcome::tileset_refused;
            return result;
        }
        known = result.tileset->tiles;
        kept = result.tileset->palettes;
        result.tileset_tiles = known.size() / options.form.tile_size();
    }
    std::optional<colour_plan> plan;
    if (units) {
        plan = plan_of(image, *units, options, kept, result);
        if (!plan) {
            return result;
        }
        rule = colour_rule{{}, false, 0, &*plan};
        result.palettes = plan->palettes;
    }
    if (options.metasprites) {
        return cut_into_metasprites(std::move(result), *rule, options);
    }
    if (!options.map) {
        result.tiles = tiles_in_form(image, *rule, options.form);
        if (plan) {
            result.attributes = palettes_in_form(*plan, image.width, image.height, options.form);
        }
        return result;
    }
    const map_numbering numbering = numbering_of(options);
    auto mapped = map_tiles(image, *rule, options.form.one_bit, numbering, known);
    result.distinct_tiles = mapped.distinct;
    result.tile_limit = static_cast<unsigned>(numbering.limit());
    if (result.tileset_tiles + mapped.distinct > result.tile_limit) {
        result.what = outcome::too_many_tiles;
        return result;
    }
    result.tiles = std::move(mapped.tiles);
    result.map = std::move(mapped.map);
    if (plan) {
        // Each cell's attributes: its palette, and the bank and flips its tile is drawn with.
        result.attributes = std::move(mapped.cell_bits);
        for (std::size_t cell = 0; cell < result.attributes.size(); ++cell) {
            result.attributes[cell] |= plan->unit_palette[cell];
        }
    }
    return result;
}

// Whether a picture is refused for more greys than the colours hold, where the Game Boy Color
// might take it as it is.
bool too_many_greys(const decoded_image& picture, const conversion_options& options) {
    if (options.cgb || options.greys.count > 0 || options.form.one_bit) {
        return false;
    }
    const grey_image image{picture.width, picture.height, picture.grey(),
                           options.transparent ? picture.alpha() : std::span<const std::uint8_t>()};
    conversion scratch;
    if (!fits(image, options, scratch) || colours_of(image, options, scratch)) {
        return false;
    }
    return scratch.what == outcome::too_many_colors ||
           scratch.what == outcome::too_many_opaque_colors;
}

} // namespace

conversion convert_image(std::span<const std::uint8_t> bytes, const conversion_options& options,
                         const load_options& load,
                         std::optional<std::span<const std::uint8_t>> tileset) {
    std::vector<std::span<const std::uint8_t>> inputs{bytes};
    if (tileset) {
        inputs.push_back(*tileset);
    }
    load_options how = load;
    how.colour = options.cgb; // the decoder is asked for colour only for the Game Boy Color
    how.again_in_colour = [&options](const decoded_image& picture) {
        return too_many_greys(picture, options);
    };
    auto decoded = load_images(inputs, how);
    if (!decoded[0].image && (decoded[0].reason != refusal::none || !tileset)) {
        conversion result;
        result.reason = decoded[0].reason;
        return result;
    }
    std::optional<decoded_image> in_colour = std::move(decoded[0].in_colour);
    std::optional<decode_result> set_in_colour;
    std::optional<decode_result> set;
    if (tileset) {
        set_in_colour = decode_result{std::move(decoded[1].in_colour), decoded[1].reason, {}};
        set = std::move(decoded[1]);
    }
    conversion result = convert_decoded(std::move(decoded[0].image), std::move(set), options);
    // Refused for its greys: would the Game Boy Color take it as it is?
    if (in_colour && any_colour(in_colour->colours()) &&
        (!set_in_colour || set_in_colour->image)) {
        conversion_options colour = options;
        colour.cgb = true;
        result.cgb_converts =
            convert_decoded(std::move(in_colour), std::move(set_in_colour), colour).what ==
            outcome::converted;
    }
    return result;
}

} // namespace pindrel
