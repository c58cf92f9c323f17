#include <algorithm>
#include <array>
#include <map>

#include "encode/encode.h"

namespace pindrel {

namespace {

// A tile's bytes, or a pair's (upper, then lower), the rest zero: at most 32.
struct unit {
    std::array<std::uint8_t, 32> bytes{};
    std::size_t size = 0;

    bool empty() const {
        return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
    }
    bool operator<(const unit& other) const { return bytes < other.bytes; }
};

std::uint8_t reversed(std::uint8_t byte) {
    std::uint8_t out = 0;
    for (int bit = 0; bit < 8; ++bit) {
        out = static_cast<std::uint8_t>(out | (((byte >> bit) & 1) << (7 - bit)));
    }
    return out;
}

// A unit mirrored left to right: every row's bits reversed.
unit mirrored_x(unit u) {
    std::transform(u.bytes.begin(), u.bytes.end(), u.bytes.begin(), reversed);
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

} // namespace

metasprite_sheet cut_metasprites(const grey_image& image, const colour_rule& rule,
                                 const tile_form& form, const metasprite_layout& layout) {
    // Every 8x8 tile of the sheet, in reading order.
    const auto all = tiles_in_form(image, rule, {form.one_bit, false});
    const std::size_t size = form.tile_size();
    const std::size_t across = static_cast<std::size_t>(image.width) / 8;
    const std::size_t row_bytes = form.one_bit ? 1 : 2;
    const int unit_height = form.tall_sprites ? 16 : 8;
    const int frames_across = image.width / layout.width;
    const int frames_down = image.height / layout.height;

    metasprite_sheet sheet;
    // The pool, found by its bytes; past 256 tiles it goes on only to count them.
    std::map<unit, std::uint8_t> pool;
    const auto unit_at = [&](std::size_t cell_x, std::size_t cell_y) {
        unit u;
        for (int t = 0; t < unit_height / 8; ++t) {
            const auto at = all.begin() +
                            static_cast<std::ptrdiff_t>(
                                ((cell_y + static_cast<std::size_t>(t)) * across + cell_x) * size);
            std::copy_n(at, size, u.bytes.begin() + static_cast<std::ptrdiff_t>(u.size));
            u.size += size;
        }
        return u;
    };
    for (int fy = 0; fy < frames_down; ++fy) {
        for (int fx = 0; fx < frames_across; ++fx) {
            std::vector<metasprite_item> items;
            std::int32_t last_x = layout.pivot_x;
            std::int32_t last_y = layout.pivot_y;
            for (int y = 0; y < layout.height; y += unit_height) {
                for (int x = 0; x < layout.width; x += 8) {
                    const auto cell_x = static_cast<std::size_t>((fx * layout.width + x) / 8);
                    const auto cell_y = static_cast<std::size_t>((fy * layout.height + y) / 8);
                    const unit u = unit_at(cell_x, cell_y);
                    if (u.empty()) {
                        continue; // colour 0 alone: not drawn
                    }
                    metasprite_item item{y - last_y, x - last_x, 0, 0};
                    last_x = x;
                    last_y = y;
                    auto found = pool.find(u);
                    if (found == pool.end() && layout.flips) {
                        const unit x_mirror = mirrored_x(u);
                        const unit y_mirror = mirrored_y(u, row_bytes);
                        const struct {
                            const unit& mirror;
                            std::uint8_t props;
                        } mirrors[] = {{x_mirror, flip_x},
                                       {y_mirror, flip_y},
                                       {mirrored_y(x_mirror, row_bytes), flip_x | flip_y}};
                        for (const auto& m : mirrors) {
                            if ((found = pool.find(m.mirror)) != pool.end()) {
                                item.props = m.props;
                                break;
                            }
                        }
                    }
                    if (found == pool.end()) {
                        const std::uint64_t number = sheet.distinct;
                        sheet.distinct += u.size / size;
                        found = pool.emplace(u, static_cast<std::uint8_t>(number)).first;
                        if (sheet.distinct <= 256) {
                            sheet.tiles.insert(sheet.tiles.end(), u.bytes.begin(),
                                               u.bytes.begin() +
                                                   static_cast<std::ptrdiff_t>(u.size));
                        }
                    }
                    item.tile = found->second;
                    items.push_back(item);
                }
            }
            sheet.frames.push_back(std::move(items));
        }
    }
    if (sheet.distinct > 256) { // only the count
        sheet.tiles.clear();
        sheet.frames.clear();
    }
    return sheet;
}

} // namespace pindrel
