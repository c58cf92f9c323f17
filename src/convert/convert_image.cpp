#include "convert/convert.h"

#include <algorithm>

#include "prescan/prescan.h"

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
// The levels of a picture's greys, as find_grey_levels finds them, where they were found already.
using levels_found = std::optional<std::optional<grey_levels>>;

std::optional<colour_rule> colours_of(const grey_image& image, const conversion_options& options,
                                      conversion& result, const levels_found& found = {}) {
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
    const auto levels = found ? *found : find_grey_levels(image.pixels, image.alpha);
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
        refuse(result, outcome::crowded_tile, units.corner(*units.crowded, image.width));
        result.colour_count = units.crowded_count;
        result.palette_room = palette_room(options);
        return std::nullopt;
    }
    return units;
}

// The palettes of the units: those `there` first (given, or a tileset's, whose own may take
// more colours where they have room), then the fewest more that hold the units' colours that
// those do not; and each unit's. Where more than 8 are needed (from the palette base), or none
// was found within the search's steps, or a unit fits none given and none can be added,
// `result` says so.
std::optional<colour_plan> plan_of(const grey_image& image, unit_colours units,
                                   const conversion_options& options,
                                   std::span<const gbc_palette> there, conversion& result) {
    const std::size_t most = 8 - options.palette_base;
    std::vector<colour_set> given;
    std::vector<colour_set> open;
    for (const auto& p : there) {
        (p.given ? given : open).push_back(colours_of(p));
    }
    const palette_grouping groups =
        fewest_palettes({units.sets, palette_room(options), given, open, most});
    result.palettes_needed = groups.found ? groups.at_least : std::max(groups.at_least, there.size());
    result.proved = groups.proved();
    if (!groups.found && there.size() >= most) {
        // No room for another: the first unit that the palettes there cannot hold.
        for (std::size_t u = 0; u < units.sets.size(); ++u) {
            const colour_set& set = units.sets[u];
            const bool held = std::any_of(there.begin(), there.end(), [&](const gbc_palette& p) {
                const colour_set own = colours_of(p);
                std::array<gbc_colour, 8> both{};
                const auto end =
                    std::set_union(own.colours.begin(), own.colours.begin() + own.count,
                                   set.colours.begin(), set.colours.begin() + set.count, both.begin());
                const auto size = end - both.begin();
                return size == own.count || (!p.given && size <= palette_room(options));
            });
            if (!held) {
                refuse(result, outcome::fits_no_palette, units.corner(u, image.width));
                return std::nullopt;
            }
        }
    }
    if (!groups.found) {
        if (groups.proved() || groups.at_least > most) {
            refuse(result, outcome::too_many_palettes);
            result.palettes_needed =
                groups.proved() ? groups.fewest_found : std::max(groups.at_least, most + 1);
        } else {
            refuse(result, outcome::palettes_unfound);
        }
        return std::nullopt;
    }
    // The palettes there as they are, the open ones with the colours that joined them.
    std::vector<gbc_palette> palettes(there.begin(), there.end());
    for (std::size_t p = 0, o = 0; p < palettes.size(); ++p) {
        if (!palettes[p].given) {
            palettes[p] = completed(palettes[p], groups.open[o++]);
        }
    }
    std::vector<colour_set> added = groups.palettes;
    if (palettes.empty() && added.empty()) {
        added.emplace_back(); // every tile see-through: one palette, for their attributes
    }
    auto plan = plan_colours(std::move(units), palettes, added,
                             static_cast<std::uint8_t>(options.transparent ? 1 : 0), options.map,
                             options.flips);
    plan.base = static_cast<std::uint8_t>(options.palette_base);
    return plan;
}

// How a map numbers its tiles with the options: for the Game Boy Color, in two banks, and
// mirrored tiles flipped where asked.
map_numbering numbering_of(const conversion_options& options) {
    return {options.first_tile, options.cgb && options.flips, options.cgb};
}

// With a key colour, its pixels are see-through, as those of alpha 0 are: for the Game Boy
// Color, those of its colour; in grey, those of its grey.
void key_made_see_through(decoded_image& picture, const conversion_options& options) {
    if (!options.key) {
        return;
    }
    const auto [red, green, blue] = *options.key;
    auto& alpha = picture.alpha_values;
    if (alpha.empty()) {
        alpha.assign(picture.pixel_count(), 255);
    }
    const rgb_pixels rgb = picture.rgb();
    if (!rgb.empty()) {
        const gbc_colour key = colour_of_rgb8(red, green, blue);
        for (std::size_t p = 0; p < alpha.size(); ++p) {
            alpha[p] = rgb.colour(p) == key ? 0 : alpha[p];
        }
    } else {
        const auto key = static_cast<std::uint8_t>(luminance(red, green, blue));
        const auto grey = picture.grey();
        for (std::size_t p = 0; p < grey.size(); ++p) {
            alpha[p] = grey[p] == key ? 0 : alpha[p];
        }
    }
}

// Colours as the art has them: each with the 8-bit colour (0xRRGGBB) a picture first gives it.
using colour_art = std::vector<std::pair<gbc_colour, std::uint32_t>>;

// Of a picture whose units were read, each of some colours it holds, as its first pixel has it.
colour_art seen_first(const grey_image& image, const unit_colours& units,
                      std::span<const gbc_colour> colours) {
    colour_art art;
    const auto firsts = first_pixels(image, units, colours);
    for (std::size_t k = 0; k < colours.size(); ++k) {
        if (firsts[k]) {
            art.emplace_back(colours[k], image.rgb.rgb8(*firsts[k]));
        }
    }
    return art;
}

// Of palettes whose art is known, each entry.
colour_art entries_of(const conversion& converted) {
    colour_art art;
    const auto colours = converted.palette_colours();
    for (std::size_t e = 0; e < colours.size() && e < converted.palette_art.size(); ++e) {
        art.emplace_back(colours[e], converted.palette_art[e]);
    }
    return art;
}

// Of a small picture (palettes given as an image), each pixel in reading order.
colour_art pixels_of(const decoded_image* picture) {
    colour_art art;
    const rgb_pixels rgb = picture ? picture->rgb() : rgb_pixels{};
    for (std::size_t p = 0; !rgb.empty() && p < picture->pixel_count(); ++p) {
        art.emplace_back(rgb.colour(p), rgb.rgb8(p));
    }
    return art;
}

// Each palette entry as the art has it: the 8-bit colour the sources first give it, in turn,
// or its channels widened.
std::vector<std::uint32_t> art_of(std::span<const gbc_colour> colours,
                                  std::initializer_list<colour_art> sources) {
    std::vector<std::uint32_t> art;
    for (const gbc_colour c : colours) {
        std::optional<std::uint32_t> found;
        for (const colour_art& source : sources) {
            for (std::size_t k = 0; k < source.size() && !found; ++k) {
                if (source[k].first == c) {
                    found = source[k].second;
                }
            }
        }
        art.push_back(found ? *found
                            : std::uint32_t{widened(c & 31)} << 16 |
                                  std::uint32_t{widened(c >> 5 & 31)} << 8 | widened(c >> 10 & 31));
    }
    return art;
}

// A decoded tileset's own conversion: its distinct tiles, numbered from the first tile (and for
// the Game Boy Color, its palettes, those given first).
std::shared_ptr<conversion> tileset_of(decode_result decoded, const conversion_options& options,
                                       std::span<const gbc_palette> given,
                                       const decoded_image* given_picture) {
    auto set = std::make_shared<conversion>();
    if (!decoded.image) {
        set->reason = decoded.reason;
        return set;
    }
    key_made_see_through(*decoded.image, options);
    set->picture = std::move(decoded.image);
    const grey_image image = set->image();
    if (!fits(image, options, *set)) {
        return set;
    }
    std::optional<colour_plan> plan;
    std::optional<colour_rule> rule;
    if (options.cgb) {
        auto units = units_of(image, options, *set);
        plan = units ? plan_of(image, std::move(*units), options, given, *set) : std::nullopt;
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
        const auto colours = set->palette_colours();
        set->palette_art =
            art_of(colours, {seen_first(image, plan->units, colours), pixels_of(given_picture)});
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
                           const conversion_options& options,
                           std::span<const gbc_palette> given = {},
                           const decoded_image* given_picture = nullptr,
                           const levels_found& found = {}) {
    conversion result;
    if (picture) {
        key_made_see_through(*picture, options);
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
            rule = colours_of(image, options, result, found);
            if (!rule) {
                return result;
            }
        }
    }
    std::vector<std::uint8_t> known;
    std::span<const gbc_palette> there = given;
    if (tileset) {
        result.tileset = tileset_of(std::move(*tileset), options, given, given_picture);
        if (result.tileset->what != outcome::converted) {
            result.what = outcome::tileset_refused;
            return result;
        }
        known = result.tileset->tiles;
        there = result.tileset->palettes;
        result.tileset_tiles = known.size() / options.form.tile_size();
    }
    std::optional<colour_plan> plan;
    if (units) {
        plan = plan_of(image, std::move(*units), options, there, result);
        if (!plan) {
            return result;
        }
        rule = colour_rule{{}, false, 0, &*plan};
        result.palettes = plan->palettes;
        const auto colours = result.palette_colours();
        result.palette_art =
            art_of(colours,
                   {seen_first(image, plan->units, colours),
                    result.tileset ? entries_of(*result.tileset) : colour_art{},
                    pixels_of(given_picture)});
        // Sprites draw no pixel of colour 0: of opaque art, those are lost.
        const bool sprites = options.metasprites || options.form.tall_sprites;
        if (sprites && !options.transparent && result.alpha_seen.empty()) {
            result.undrawn = pixels_of_colour_zero(*plan);
        }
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
            result.attributes[cell] |= plan->number_of(cell);
        }
    }
    return result;
}

// Whether a picture is refused for more greys than the colours hold, where the Game Boy Color
// might take it as it is. The levels found, where the conversion sees the same picture (no key
// colour makes pixels see-through after this), so that it need not find them again.
bool too_many_greys(const decoded_image& picture, const conversion_options& options,
                    levels_found& found) {
    if (options.cgb || options.greys.count > 0 || options.form.one_bit) {
        return false;
    }
    const grey_image image{picture.width, picture.height, picture.grey(),
                           options.transparent ? picture.alpha() : std::span<const std::uint8_t>()};
    conversion scratch;
    if (!fits(image, options, scratch)) {
        return false;
    }
    const auto levels = find_grey_levels(image.pixels, image.alpha);
    if (!options.key) {
        found = levels;
    }
    if (colours_of(image, options, scratch, levels_found{levels})) {
        return false;
    }
    return scratch.what == outcome::too_many_colors ||
           scratch.what == outcome::too_many_opaque_colors;
}

// The palettes given, as raw bytes or a decoded image (a row of 4 pixels a palette, at most 8);
// none where they are neither.
std::optional<std::vector<gbc_palette>> palettes_given(std::span<const std::uint8_t> bytes,
                                                       const decoded_image* picture,
                                                       const conversion_options& options) {
    const auto first = static_cast<std::uint8_t>(options.transparent ? 1 : 0);
    if (!picture) {
        const auto colours = raw_palette_colours(bytes);
        return colours ? std::optional(given_palettes(*colours, first)) : std::nullopt;
    }
    if (picture->width != 4 || picture->height > 8) {
        return std::nullopt;
    }
    std::vector<gbc_colour> colours;
    for (const auto& [colour, art] : pixels_of(picture)) {
        colours.push_back(colour);
    }
    return given_palettes(colours, first);
}

} // namespace

conversion convert_image(std::span<const std::uint8_t> bytes, const conversion_options& options,
                         const load_options& load,
                         std::optional<std::span<const std::uint8_t>> tileset,
                         std::optional<std::span<const std::uint8_t>> palettes) {
    std::vector<std::span<const std::uint8_t>> inputs{bytes};
    if (tileset) {
        inputs.push_back(*tileset);
    }
    // Palettes given as an image are decoded with the others; as raw bytes, they are not.
    const bool palettes_pictured =
        palettes && prescan_input(*palettes).format != image_format::none;
    if (palettes_pictured) {
        inputs.push_back(*palettes);
    }
    load_options how = load;
    how.colour = options.cgb; // the decoder is asked for colour only for the Game Boy Color
    levels_found found;
    how.again_in_colour = [&options, &found](const decoded_image& picture) {
        return too_many_greys(picture, options, found);
    };
    auto decoded = load_images(inputs, how);
    conversion refused;
    if (palettes_pictured && !decoded.back().image && decoded.back().reason != refusal::none) {
        refused.what = outcome::palettes_refused;
        refused.palettes_reason = decoded.back().reason;
        return refused;
    }
    if (!decoded[0].image && (decoded[0].reason != refusal::none || !tileset)) {
        refused.reason = decoded[0].reason;
        return refused;
    }
    std::vector<gbc_palette> given;
    if (palettes) {
        const auto read = palettes_given(
            *palettes, palettes_pictured ? &*decoded.back().image : nullptr, options);
        if (!read) {
            refused.what = outcome::palettes_refused;
            return refused;
        }
        given = *read;
    }
    std::optional<decoded_image> in_colour = std::move(decoded[0].in_colour);
    std::optional<decode_result> set_in_colour;
    std::optional<decode_result> set;
    if (tileset) {
        set_in_colour = decode_result{std::move(decoded[1].in_colour), decoded[1].reason, {}};
        set = std::move(decoded[1]);
    }
    conversion result = convert_decoded(std::move(decoded[0].image), std::move(set), options, given,
                                        palettes_pictured ? &*decoded.back().image : nullptr, found);
    // Refused for its greys: would the Game Boy Color take it as it is?
    result.colour_seen = in_colour && any_colour(grey_image{in_colour->width, in_colour->height, {},
                                                            {}, in_colour->rgb()});
    if (result.colour_seen && (!set_in_colour || set_in_colour->image)) {
        conversion_options colour = options;
        colour.cgb = true;
        result.cgb_converts =
            convert_decoded(std::move(in_colour), std::move(set_in_colour), colour).what ==
            outcome::converted;
    }
    return result;
}

} // namespace pindrel
