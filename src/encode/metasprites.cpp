#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "encode/encode.h"
#include "encode/reversed_bytes.h"

namespace pindrel {

namespace {

// A tile's bytes, or a pair's (upper, then lower), the rest zero: at most 32.
struct unit {
    std::array<std::uint8_t, 32> bytes{};
    std::size_t size = 0;

    bool empty() const {
        return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
    }
    // Their bytes' order, eight at a time.
    bool operator<(const unit& other) const {
        for (std::size_t at = 0; at < 32; at += 8) {
            const std::uint64_t a = big_endian(at);
            const std::uint64_t b = other.big_endian(at);
            if (a != b) {
                return a < b;
            }
        }
        return false;
    }
    std::uint64_t big_endian(std::size_t at) const {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes.data() + at, 8);
        return std::endian::native == std::endian::little ? __builtin_bswap64(value) : value;
    }
};

// A unit mirrored left to right: every row's bits reversed.
unit mirrored_x(unit u) {
    for (auto& byte : u.bytes) {
        byte = reversed_bytes[byte];
    }
    return u;
}

// A unit mirrored top to bottom: its rows in the other order (a row is 2 bytes, 1 at 1 bit), and
// a pair's tiles swapped.
unit mirrored_y(const unit& u, std::size_t row_bytes) {
    unit out;
    out.size = u.size;
    const std::size_t rows = u.size / row_bytes;
    for (std::size_t r = 0; r < rows; ++r) {
        std::copy_n(u.bytes.begin() + static_cast<std::ptrdiff_t>((rows - 1 - r) * row_bytes),
                    row_bytes, out.bytes.begin() + static_cast<std::ptrdiff_t>(r * row_bytes));
    }
    return out;
}

// The sheet's units in reading order, each `size` bytes: its tiles, or with tall sprites its
// pairs (the order 8x16 sprites draw them in), `across` a row.
struct units {
    std::vector<std::uint8_t> bytes;
    std::size_t across = 0;
    std::size_t size = 0;

    std::size_t count() const { return bytes.size() / size; }
    unit at(std::size_t index) const {
        unit u;
        u.size = size;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(index * size), size,
                    u.bytes.begin());
        return u;
    }
};

// How a unit is drawn: its tile's number and the flip bits.
struct drawn {
    std::uint8_t tile;
    std::uint8_t props;
};

// The units found so far, each with how it is drawn: 1,024 at most (256 tiles and their
// mirrors), kept sorted in one block and searched by halves.
class unit_pool {
  public:
    const drawn* find(const unit& u) const {
        const auto at = place(u);
        return at != entries_.end() && !(u < at->key) ? &at->how : nullptr;
    }
    // A unit already there keeps how it was drawn first.
    void add(const unit& u, drawn how) {
        const auto at = place(u);
        if (at == entries_.end() || u < at->key) {
            entries_.insert(at, {u, how});
        }
    }

  private:
    struct entry {
        unit key;
        drawn how;
    };
    std::vector<entry>::const_iterator place(const unit& u) const {
        return std::lower_bound(entries_.begin(), entries_.end(), u,
                                [](const entry& e, const unit& key) { return e.key < key; });
    }
    std::vector<entry> entries_;
};

// How many distinct tiles the sheet's units hold, where they number more than a pool holds;
// the units are the count's to change. With flips each becomes the least of its mirrors (the
// same for all four); then they are sorted by their first four bytes as a number beside their
// place, then by all their bytes: equal units fall together, at the cost of an integer's
// comparison wherever the first bytes differ.
std::uint64_t count_distinct(units sheet, bool flips, std::size_t row_bytes) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
    order.reserve(sheet.count());
    for (std::size_t i = 0; i < sheet.count(); ++i) {
        unit u = sheet.at(i);
        if (u.empty()) {
            continue;
        }
        if (flips) {
            const unit x_mirror = mirrored_x(u);
            u = std::min({u, x_mirror, mirrored_y(u, row_bytes), mirrored_y(x_mirror, row_bytes)});
            std::copy_n(u.bytes.begin(), sheet.size,
                        sheet.bytes.begin() + static_cast<std::ptrdiff_t>(i * sheet.size));
        }
        order.emplace_back(static_cast<std::uint32_t>(u.big_endian(0) >> 32),
                           static_cast<std::uint32_t>(i));
    }
    const auto compare = [&](std::uint32_t a, std::uint32_t b) {
        return std::memcmp(sheet.bytes.data() + a * sheet.size, sheet.bytes.data() + b * sheet.size,
                           sheet.size);
    };
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : compare(a.second, b.second) < 0;
    });
    const auto distinct =
        std::unique(order.begin(), order.end(), [&](const auto& a, const auto& b) {
            return a.first == b.first && compare(a.second, b.second) == 0;
        });
    return static_cast<std::uint64_t>(distinct - order.begin()) * (sheet.size / (row_bytes * 8));
}

} // namespace

metasprite_sheet cut_metasprites(const grey_image& image, const colour_rule& rule,
                                 const tile_form& form, const metasprite_layout& layout) {
    const int unit_height = form.tall_sprites ? 16 : 8;
    units sheet_units{tiles_in_form(image, rule, form), static_cast<std::size_t>(image.width) / 8,
                      form.tile_size() * static_cast<std::size_t>(unit_height / 8)};
    const std::size_t row_bytes = form.one_bit ? 1 : 2;
    const std::uint64_t unit_tiles = static_cast<std::uint64_t>(unit_height / 8);

    metasprite_sheet sheet;
    // Each tile written, and with flips its mirrors beside it (a symmetric tile's first: as it
    // is, then left-right, then top-bottom).
    unit_pool pool;
    const auto fits = [](std::int32_t offset) { return offset >= -127 && offset <= 127; };
    const auto frames =
        static_cast<std::size_t>((image.width / layout.width) * (image.height / layout.height));
    sheet.frames.items.reserve(sheet_units.count());
    sheet.frames.ends.reserve(frames);
    for (int fy = 0; fy < image.height / layout.height; ++fy) {
        for (int fx = 0; fx < image.width / layout.width; ++fx) {
            std::int32_t last_x = layout.pivot_x;
            std::int32_t last_y = layout.pivot_y;
            for (int y = 0; y < layout.height; y += unit_height) {
                for (int x = 0; x < layout.width; x += 8) {
                    const std::size_t index =
                        static_cast<std::size_t>((fy * layout.height + y) / unit_height) *
                            sheet_units.across +
                        static_cast<std::size_t>((fx * layout.width + x) / 8);
                    const unit u = sheet_units.at(index);
                    // For the Game Boy Color, the unit's palette in its properties' low bits.
                    const std::uint8_t palette = rule.plan ? rule.plan->number_of(index) : 0;
                    if (u.empty()) {
                        continue; // colour 0 alone: not drawn
                    }
                    const drawn* found = pool.find(u);
                    drawn how = found ? *found : drawn{};
                    if (!found) {
                        if (sheet.distinct + unit_tiles > 256) { // refused: only the count
                            return {{},
                                    {},
                                    count_distinct(std::move(sheet_units), layout.flips, row_bytes),
                                    {}};
                        }
                        const auto number = static_cast<std::uint8_t>(sheet.distinct);
                        how = {number, 0};
                        pool.add(u, how);
                        if (layout.flips) {
                            const unit x_mirror = mirrored_x(u);
                            pool.add(x_mirror, {number, flip_x});
                            pool.add(mirrored_y(u, row_bytes), {number, flip_y});
                            pool.add(mirrored_y(x_mirror, row_bytes), {number, flip_x | flip_y});
                        }
                        sheet.distinct += unit_tiles;
                        sheet.tiles.insert(sheet.tiles.end(), u.bytes.begin(),
                                           u.bytes.begin() + static_cast<std::ptrdiff_t>(u.size));
                    }
                    if (!fits(y - last_y) || !fits(x - last_x)) {
                        sheet.too_far_apart =
                            sheet.too_far_apart.value_or(sheet.frames.ends.size());
                    }
                    sheet.frames.items.push_back({static_cast<std::int8_t>(y - last_y),
                                                  static_cast<std::int8_t>(x - last_x), how.tile,
                                                  static_cast<std::uint8_t>(how.props | palette)});
                    last_x = x;
                    last_y = y;
                }
            }
            sheet.frames.ends.push_back(sheet.frames.items.size());
        }
    }
    if (sheet.too_far_apart) {
        sheet.tiles.clear();
        sheet.frames = {};
    }
    return sheet;
}

} // namespace pindrel
