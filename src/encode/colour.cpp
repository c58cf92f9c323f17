// The Game Boy Color's colours: each unit's set of colours, the palettes ordered and each unit
// given one, and the pixels coloured through them.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "encode/encode.h"
#include "encode/gather_bits.h"
#include "encode/reversed_bytes.h"

namespace pindrel {

namespace {

bool holds(const gbc_palette& palette, const colour_set& set) {
    const auto begin = palette.entries.begin() + palette.first;
    const auto end = begin + palette.count;
    return std::all_of(set.colours.begin(), set.colours.begin() + set.count,
                       [&](gbc_colour c) { return std::find(begin, end, c) != end; });
}

// A group's colours as a palette: brightest first from `first` (equally bright ones in the
// order of their values).
gbc_palette palette_of(const colour_set& group, std::uint8_t first) {
    gbc_palette palette;
    palette.first = first;
    palette.count = group.count;
    std::copy(group.colours.begin(), group.colours.begin() + group.count,
              palette.entries.begin() + first);
    std::stable_sort(palette.entries.begin() + first, palette.entries.begin() + first + group.count,
                     [](gbc_colour a, gbc_colour b) { return brightness_of(a) > brightness_of(b); });
    return palette;
}

// The colour number of a pixel of colour `c` through the palette: its entry.
std::uint8_t number_in(const gbc_palette& palette, gbc_colour c) {
    std::uint8_t number = 0;
    for (std::uint8_t e = palette.first; e < palette.first + palette.count; ++e) {
        number = palette.entries[e] == c ? e : number;
    }
    return number;
}

using tile_bytes = std::array<std::uint8_t, 16>;

// A tile's 2-bit bytes, of its planes.
void bytes_of(const tile_planes& planes, std::uint8_t* bytes) {
    for (std::size_t row = 0; row < 8; ++row) {
        bytes[2 * row] = static_cast<std::uint8_t>(planes.low >> (8 * row));
        bytes[2 * row + 1] = static_cast<std::uint8_t>(planes.high >> (8 * row));
    }
}

// A tile's planes with each pixel's number its colour's entry in its unit's palette.
tile_planes through(const unit_colours& units, std::size_t tile, const gbc_palette& palette) {
    const colour_set& set = units.sets[units.unit_of_tile(tile)];
    std::array<std::uint8_t, 4> numbers{};
    for (std::size_t place = 0; place < set.count; ++place) {
        numbers[place] = number_in(palette, set.colours[place]);
    }
    return renumbered(units.places[tile], units.seen_of(tile), numbers);
}

// A unit's tile bytes through a palette (with a map, where a unit is one 8x8 tile).
tile_bytes bytes_through(const unit_colours& units, std::size_t unit, const gbc_palette& palette) {
    tile_bytes bytes{};
    bytes_of(through(units, unit, palette), bytes.data());
    return bytes;
}

// The least of a tile and its mirrors, which every one of them shares.
tile_bytes least_mirror(const tile_bytes& bytes) {
    tile_bytes x = bytes;
    for (auto& b : x) {
        b = reversed_bytes[b];
    }
    const auto upside_down = [](const tile_bytes& t) {
        tile_bytes out{};
        for (std::size_t row = 0; row < 8; ++row) {
            out[2 * row] = t[2 * (7 - row)];
            out[2 * row + 1] = t[2 * (7 - row) + 1];
        }
        return out;
    };
    return std::min({bytes, x, upside_down(bytes), upside_down(x)});
}

// Which of the palettes (the first 8) hold a set, remembered for the sets met lately: a
// picture's units repeat a few sets, seldom side by side.
struct held_by {
    std::span<const gbc_palette> palettes;
    struct palettes_holding {
        std::uint64_t key = ~std::uint64_t{0};
        std::array<std::uint8_t, 8> which{};
        std::uint8_t count = 0;
    };
    std::array<palettes_holding, 256> recent{};

    const palettes_holding& operator()(const colour_set& set) {
        const std::uint64_t key = packed(set);
        palettes_holding& found = recent[recent_slot(key)];
        if (found.key != key) {
            found = {key};
            for (std::size_t p = 0; p < palettes.size() && p < 8; ++p) {
                if (holds(palettes[p], set)) {
                    found.which[found.count++] = static_cast<std::uint8_t>(p);
                }
            }
        }
        return found;
    }
};

} // namespace

bool any_colour(const grey_image& image) {
    for (std::size_t p = 0; p < image.pixel_count(); ++p) {
        const gbc_colour c = image.rgb.colour(p);
        if ((c & 31) != (c >> 5 & 31) || (c & 31) != (c >> 10 & 31)) {
            return true;
        }
    }
    return false;
}

tile_planes renumbered(const tile_planes& tile, std::uint64_t seen,
                       const std::array<std::uint8_t, 4>& numbers) {
    const std::uint64_t low = tile.low;
    const std::uint64_t high = tile.high;
    const std::array<std::uint64_t, 4> of{~low & ~high & seen, low & ~high & seen,
                                          ~low & high & seen, low & high & seen};
    tile_planes out;
    for (std::size_t n = 0; n < 4; ++n) {
        out.low |= of[n] & (0 - std::uint64_t{numbers[n] & 1u});
        out.high |= of[n] & (0 - std::uint64_t{numbers[n] >> 1 & 1u});
    }
    return out;
}

unsigned brightness_of(gbc_colour colour) {
    const unsigned red = widened(colour & 31);
    const unsigned green = widened(colour >> 5 & 31);
    const unsigned blue = widened(colour >> 10 & 31);
    return (red * 77 + green * 150 + blue * 29) >> 8;
}

namespace {

// A colour's channels spread a byte apart (red in bits 0-4, green 8-12, blue 16-20), as they
// fall in an 8-bit RGB pixel read as one little-endian word and shifted right by 3: an index
// of the table of places below that costs two operations a pixel to make.
std::uint32_t spread(gbc_colour c) {
    return (c & 31u) | (c >> 5 & 31u) << 8 | (c >> 10 & 31u) << 16;
}
gbc_colour unspread(std::uint32_t s) {
    return static_cast<gbc_colour>((s & 31) | (s >> 8 & 31) << 5 | (s >> 16 & 31) << 10);
}

// Each pixel's colour, spread, read from the decoder's samples as cheaply as their layout
// allows: RGB and RGBA of 8 bits as one word (in RGB, the next pixel's red too, but in the
// picture's last unit, read byte by byte, so that no byte past the buffer is read); any other
// layout as rgb_pixels reads it.
template <std::size_t stride, bool last = false>
struct word_colours {
    const std::uint8_t* bytes;
    std::uint32_t operator()(std::size_t p) const {
        const std::uint8_t* px = bytes + stride * p;
        std::uint32_t word;
        if (stride == 3 && last) {
            word = std::uint32_t{px[0]} | std::uint32_t{px[1]} << 8 | std::uint32_t{px[2]} << 16;
        } else {
            std::memcpy(&word, px, 4);
        }
        return word >> 3 & 0x1F1F1Fu;
    }
};
struct layout_colours {
    rgb_pixels rgb;
    std::uint32_t operator()(std::size_t p) const { return spread(rgb.colour(p)); }
};

// Every colour's place among the unit's colours found so far, with the bit `found` (0: not
// found), indexed by the colour spread: 2 MiB, of which a picture touches the pages of its own
// colours only; emptied again of a unit's colours once it is read.
constexpr std::uint8_t found = 0x80;
constexpr std::uint64_t found_in_every_byte = 0x8080808080808080u;
struct place_table {
    struct release {
        void operator()(std::uint8_t* table) const { std::free(table); }
    };
    std::unique_ptr<std::uint8_t[], release> places{
        static_cast<std::uint8_t*>(std::calloc(std::size_t{1} << 21, 1))};
};

// One unit's reading: its colours, spread, in the order found (room for a row's eight past the
// four a palette holds, whose joining finds the unit crowded).
struct unit_reading {
    std::uint8_t* place_of;
    std::array<std::uint32_t, 13> found_colours{};
    int count = 0;
    bool crowded = false;
};

// Which of eight alpha bytes are not 0: bit 7 of each byte.
std::uint64_t shown_bytes(const std::uint8_t* alpha) {
    std::uint64_t a;
    std::memcpy(&a, alpha, 8);
    return (((a & 0x7F7F7F7F7F7F7F7Fu) + 0x7F7F7F7F7F7F7F7Fu) | a) & found_in_every_byte;
}

// Reads one 8x8 tile of a unit, from pixel `corner`: each seen pixel's colour's place among
// those found (a new one joins them, where there is room); the tile's places, and which pixels
// are seen.
template <bool see_through, typename colour_reader>
tile_planes read_tile(const grey_image& image, const colour_reader& colour_of, std::size_t corner,
                      int room, unit_reading& unit, std::uint64_t& seen) {
    const auto width = static_cast<std::size_t>(image.width);
    const std::uint8_t* alpha = image.alpha.data();
    tile_planes planes;
    std::uint64_t seen_bits = 0;
    for (std::size_t y = 0; y < 8; ++y) {
        const std::size_t row = corner + y * width;
        const std::uint64_t shown = see_through ? shown_bytes(alpha + row) : found_in_every_byte;
        // A row's eight places, a byte each, looked up without a branch (a see-through pixel's
        // found, whatever its place: `seen` leaves it out of every use); where some are not
        // found, their colours join the unit's and the row is looked up again.
        std::uint64_t places = 0;
        for (;;) {
            places = 0;
            for (std::size_t x = 0; x < 8; ++x) {
                places |= std::uint64_t{unit.place_of[colour_of(row + x)]} << (8 * x);
            }
            places |= found_in_every_byte & ~shown;
            const std::uint64_t missing = ~places & found_in_every_byte;
            if (missing == 0) {
                break;
            }
            // Each pixel of the row in turn, without a branch: a colour not found joins.
            for (std::size_t x = 0; x < 8; ++x) {
                const std::uint32_t c = colour_of(row + x);
                const std::uint8_t entry = unit.place_of[c];
                const bool joins = entry == 0 && (shown >> (8 * x + 7) & 1) != 0;
                unit.found_colours[static_cast<std::size_t>(unit.count)] = c;
                unit.place_of[c] = joins ? static_cast<std::uint8_t>(found | unit.count) : entry;
                unit.count += joins;
            }
            if (unit.count > room) {
                unit.crowded = true;
                return planes;
            }
        }
        planes.low |= std::uint64_t{gather_bit0(places)} << (8 * y);
        planes.high |= std::uint64_t{gather_bit0(places >> 1)} << (8 * y);
        seen_bits |= std::uint64_t{gather_bit0(shown >> 7)} << (8 * y);
    }
    seen = seen_bits;
    return planes;
}

// How many colours the unit's seen pixels hold, from pixel `corner`.
int colours_in_unit(const grey_image& image, std::size_t corner, int unit_height) {
    const auto width = static_cast<std::size_t>(image.width);
    std::set<gbc_colour> all;
    for (std::size_t y = 0; y < static_cast<std::size_t>(unit_height); ++y) {
        for (std::size_t p = corner + y * width; p < corner + y * width + 8; ++p) {
            if (image.alpha.empty() || image.alpha[p] != 0) {
                all.insert(image.rgb.colour(p));
            }
        }
    }
    return static_cast<int>(all.size());
}

} // namespace

namespace {

// Every unit from `from` to `to` read, `colour_of` reading its pixels' colours.
template <bool see_through, typename colour_reader>
void read_units(const grey_image& image, const colour_reader& colour_of, int room,
                unit_colours& units, std::uint8_t* place_of, std::size_t from, std::size_t to) {
    const auto width = static_cast<std::size_t>(image.width);
    const auto tiles_a_unit = static_cast<std::size_t>(units.unit_height / 8);
    for (std::size_t u = from; u < to && !units.crowded; ++u) {
        unit_reading unit{place_of};
        const std::size_t corner = units.corner(u, image.width);
        const auto tile_of = [&](std::size_t part) {
            return (u / units.across * tiles_a_unit + part) * units.across + u % units.across;
        };
        for (std::size_t part = 0; part < tiles_a_unit; ++part) {
            std::uint64_t seen = every_pixel_seen;
            units.places[tile_of(part)] = read_tile<see_through>(
                image, colour_of, corner + part * 8 * width, room, unit, seen);
            if (unit.crowded) {
                for (std::size_t k = 0; k < static_cast<std::size_t>(unit.count); ++k) {
                    place_of[unit.found_colours[k]] = 0;
                }
                units.crowded = u;
                units.crowded_count = colours_in_unit(image, corner, units.unit_height);
                units.sets.clear();
                units.places.clear();
                units.seen.clear();
                return;
            }
            if (see_through) {
                units.seen[tile_of(part)] = seen;
            }
        }
        // The set ascending: each colour's place in it is how many of the others are less; the
        // tiles' places renumbered so.
        std::array<gbc_colour, 4> colours{};
        const auto count = static_cast<std::size_t>(unit.count);
        for (std::size_t k = 0; k < count; ++k) {
            place_of[unit.found_colours[k]] = 0;
            colours[k] = unspread(unit.found_colours[k]);
        }
        std::array<std::uint8_t, 4> numbers{};
        colour_set& set = units.sets[u];
        set.count = static_cast<std::uint8_t>(count);
        for (std::size_t k = 0; k < count; ++k) {
            for (std::size_t j = 0; j < count; ++j) {
                numbers[k] = static_cast<std::uint8_t>(numbers[k] + (colours[j] < colours[k]));
            }
            set.colours[numbers[k]] = colours[k];
        }
        for (std::size_t part = 0; part < tiles_a_unit; ++part) {
            tile_planes& places = units.places[tile_of(part)];
            places = renumbered(places, every_pixel_seen, numbers);
        }
    }
}

template <bool see_through>
void read_units(const grey_image& image, int room, unit_colours& units) {
    const rgb_pixels& rgb = image.rgb;
    const place_table table;
    std::uint8_t* place_of = table.places.get();
    if (!place_of) {
        std::abort(); // as a failed allocation ends any run
    }
    const std::size_t count = units.sets.size();
    if (rgb.stride == 3 && rgb.step == 1 && count > 0) {
        read_units<see_through>(image, word_colours<3>{rgb.bytes}, room, units, place_of, 0, count - 1);
        read_units<see_through>(image, word_colours<3, true>{rgb.bytes}, room, units, place_of,
                                count - 1, count);
    } else if (rgb.stride == 4 && rgb.step == 1) {
        read_units<see_through>(image, word_colours<4>{rgb.bytes}, room, units, place_of, 0, count);
    } else {
        read_units<see_through>(image, layout_colours{rgb}, room, units, place_of, 0, count);
    }
}

} // namespace

unit_colours colours_of_units(const grey_image& image, int unit_height, int room) {
    unit_colours units;
    units.unit_height = unit_height;
    units.across = static_cast<std::size_t>(image.width) / 8;
    const std::size_t down = static_cast<std::size_t>(image.height / unit_height);
    units.sets.resize(units.across * down);
    units.places.resize(units.sets.size() * static_cast<std::size_t>(unit_height / 8));
    if (image.alpha.empty()) {
        read_units<false>(image, room, units);
    } else {
        units.seen.resize(units.places.size());
        read_units<true>(image, room, units);
    }
    return units;
}

std::vector<std::optional<std::size_t>> first_pixels(const grey_image& image,
                                                     const unit_colours& units,
                                                     std::span<const gbc_colour> colours) {
    // The first row of units that holds each colour, in one pass over the sets at most.
    constexpr std::size_t none = SIZE_MAX;
    std::vector<std::size_t> first_row(colours.size(), none);
    std::size_t left = colours.size();
    for (std::size_t u = 0; u < units.sets.size() && left > 0; ++u) {
        const colour_set& set = units.sets[u];
        for (std::size_t k = 0; k < colours.size(); ++k) {
            if (first_row[k] == none && set.contains(colours[k])) {
                first_row[k] = u / units.across;
                --left;
            }
        }
    }
    // Its first pixel there, row by row.
    const auto width = static_cast<std::size_t>(image.width);
    const auto rows = static_cast<std::size_t>(units.unit_height);
    std::vector<std::optional<std::size_t>> firsts(colours.size());
    for (std::size_t k = 0; k < colours.size(); ++k) {
        if (first_row[k] == none) {
            continue;
        }
        const std::size_t begin = first_row[k] * rows * width;
        for (std::size_t p = begin; p < begin + rows * width && !firsts[k]; ++p) {
            if ((image.alpha.empty() || image.alpha[p] != 0) && image.rgb.colour(p) == colours[k]) {
                firsts[k] = p;
            }
        }
    }
    return firsts;
}

colour_set colours_of(const gbc_palette& palette) {
    colour_set set;
    std::array<gbc_colour, 4> sorted{};
    std::copy(palette.entries.begin() + palette.first,
              palette.entries.begin() + palette.first + palette.count, sorted.begin());
    for (std::size_t i = 1; i < palette.count; ++i) { // at most four: in order by insertion
        for (std::size_t j = i; j > 0 && sorted[j] < sorted[j - 1]; --j) {
            std::swap(sorted[j], sorted[j - 1]);
        }
    }
    const auto end = std::unique(sorted.begin(), sorted.begin() + palette.count);
    set.count = static_cast<std::uint8_t>(end - sorted.begin());
    std::copy(sorted.begin(), end, set.colours.begin());
    return set;
}

gbc_palette completed(const gbc_palette& palette, const colour_set& colours) {
    const colour_set own = colours_of(palette);
    colour_set more;
    const auto end = std::set_difference(colours.colours.begin(),
                                         colours.colours.begin() + colours.count,
                                         own.colours.begin(), own.colours.begin() + own.count,
                                         more.colours.begin());
    more.count = static_cast<std::uint8_t>(end - more.colours.begin());
    // The entries past the palette's own, brightest first.
    const auto first = static_cast<std::uint8_t>(palette.first + palette.count);
    const gbc_palette added = palette_of(more, 0);
    gbc_palette whole = palette;
    for (std::uint8_t e = 0; e < more.count && first + e < 4; ++e) {
        whole.entries[first + e] = added.entries[e];
        ++whole.count;
    }
    return whole;
}

std::vector<gbc_palette> given_palettes(std::span<const gbc_colour> colours, std::uint8_t first) {
    std::vector<gbc_palette> palettes;
    for (std::size_t at = 0; at + 4 <= colours.size(); at += 4) {
        gbc_palette p;
        std::copy(colours.begin() + static_cast<std::ptrdiff_t>(at),
                  colours.begin() + static_cast<std::ptrdiff_t>(at + 4), p.entries.begin());
        p.first = first;
        p.count = static_cast<std::uint8_t>(4 - first);
        p.given = true;
        palettes.push_back(p);
    }
    return palettes;
}

colour_plan plan_colours(unit_colours units, std::span<const gbc_palette> there,
                         std::span<const colour_set> groups, std::uint8_t first, bool fewest_tiles,
                         bool flips) {
    colour_plan plan;
    plan.palettes.assign(there.begin(), there.end());
    // The groups in the order the units first need them.
    std::vector<std::size_t> first_use(groups.size(), units.sets.size());
    std::vector<gbc_palette> made;
    for (const auto& g : groups) {
        made.push_back(palette_of(g, first));
    }
    // (a unit like the one before it adds nothing)
    std::size_t unused = groups.size();
    for (std::size_t u = 0; u < units.sets.size() && unused > 0; ++u) {
        if (u > 0 && units.sets[u] == units.sets[u - 1]) {
            continue;
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (first_use[g] == units.sets.size() && holds(made[g], units.sets[u])) {
                first_use[g] = u;
                --unused;
            }
        }
    }
    std::vector<std::size_t> order(groups.size());
    for (std::size_t g = 0; g < order.size(); ++g) {
        order[g] = g;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return first_use[a] < first_use[b]; });
    for (const std::size_t g : order) {
        plan.palettes.push_back(made[g]);
    }
    // Each unit's palettes, and the first of them.
    held_by held{plan.palettes};
    plan.unit_palette.assign(units.sets.size(), 0);
    bool choosing = false;
    for (std::size_t u = 0; u < units.sets.size(); ++u) {
        const auto& palettes = held(units.sets[u]);
        plan.unit_palette[u] = palettes.which[0];
        choosing = choosing || palettes.count > 1;
    }
    // Only a unit that several palettes hold has a choice to make.
    if (!fewest_tiles || !choosing) {
        plan.units = std::move(units);
        return plan;
    }
    // The tiles of the units with one palette; then each unit with several takes one that
    // makes it a tile already there, where one does.
    const auto tile_of = [&](std::size_t u, std::uint8_t p) {
        const tile_bytes bytes = bytes_through(units, u, plan.palettes[p]);
        return flips ? least_mirror(bytes) : bytes;
    };
    std::vector<tile_bytes> single;
    for (std::size_t u = 0; u < units.sets.size(); ++u) {
        if (held(units.sets[u]).count == 1) {
            single.push_back(tile_of(u, plan.unit_palette[u]));
        }
    }
    std::sort(single.begin(), single.end());
    single.erase(std::unique(single.begin(), single.end()), single.end());
    std::set<tile_bytes> more;
    for (std::size_t u = 0; u < units.sets.size(); ++u) {
        const auto palettes = held(units.sets[u]);
        if (palettes.count < 2) {
            continue;
        }
        std::optional<tile_bytes> chosen;
        for (std::uint8_t c = 0; c < palettes.count && !chosen; ++c) {
            const tile_bytes t = tile_of(u, palettes.which[c]);
            if (std::binary_search(single.begin(), single.end(), t) || more.contains(t)) {
                plan.unit_palette[u] = palettes.which[c];
                chosen = t;
            }
        }
        more.insert(chosen ? *chosen : tile_of(u, palettes.which[0]));
    }
    plan.units = std::move(units);
    return plan;
}

void colour_by_plan(const colour_plan& plan, std::size_t row, std::span<std::uint8_t> bytes) {
    const unit_colours& units = plan.units;
    for (std::size_t tx = 0; tx < units.across; ++tx) {
        const std::size_t tile = row * units.across + tx;
        bytes_of(through(units, tile, plan.palette_of_tile(tile)), bytes.data() + 16 * tx);
    }
}

std::uint64_t pixels_of_colour_zero(const colour_plan& plan) {
    const unit_colours& units = plan.units;
    std::uint64_t count = 0;
    for (std::size_t tile = 0; tile < units.places.size(); ++tile) {
        const tile_planes numbers = through(units, tile, plan.palette_of_tile(tile));
        count += static_cast<std::uint64_t>(
            std::popcount(~numbers.low & ~numbers.high & units.seen_of(tile)));
    }
    return count;
}

std::vector<std::uint8_t> palettes_in_form(const colour_plan& plan, std::int32_t width,
                                           std::int32_t height, const tile_form& form) {
    const auto across = static_cast<std::size_t>(width) / 8;
    const auto down = static_cast<std::size_t>(height) / 8;
    std::vector<std::uint8_t> palettes;
    palettes.reserve(across * down);
    if (!form.tall_sprites) {
        for (std::size_t t = 0; t < across * down; ++t) {
            palettes.push_back(plan.number_of(t));
        }
        return palettes;
    }
    // For each band of 16 rows, for each column, the upper tile then the lower: one pair, one unit.
    for (std::size_t band = 0; band < down / 2; ++band) {
        for (std::size_t tx = 0; tx < across; ++tx) {
            palettes.insert(palettes.end(), 2, plan.number_of(band * across + tx));
        }
    }
    return palettes;
}

} // namespace pindrel
