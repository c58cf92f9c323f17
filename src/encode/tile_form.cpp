#include "encode/encode.h"

namespace pindrel {

namespace {

// The low bits of each row: the 1-bit form of a 2-bit tile of at most two colours.
void low_bits_of(std::span<const std::uint8_t> two_bit, std::vector<std::uint8_t>& out) {
    for (std::size_t at = 0; at < two_bit.size(); at += 2) {
        out.push_back(two_bit[at]);
    }
}

} // namespace

std::vector<std::uint8_t> tiles_in_form(const grey_image& image, const colour_rule& rule,
                                        const tile_form& form) {
    const std::size_t across = static_cast<std::size_t>(image.width) / 8;
    const std::size_t size = form.tile_size();
    std::vector<std::uint8_t> tiles;
    tiles.reserve(image.pixel_count() / 64 * size);
    // A band of 8 rows in the form's bytes; for tall sprites, the upper band waits for the lower.
    std::vector<std::uint8_t> band;
    std::vector<std::uint8_t> upper;
    pack_in_bands(image, rule, [&](std::span<const std::uint8_t> two_bit) {
        auto& into = form.tall_sprites ? band : tiles;
        if (form.one_bit) {
            low_bits_of(two_bit, into);
        } else {
            into.insert(into.end(), two_bit.begin(), two_bit.end());
        }
        if (!form.tall_sprites) {
            return;
        }
        if (upper.empty()) {
            upper.swap(band);
            return;
        }
        for (std::size_t tx = 0; tx < across; ++tx) {
            const auto tile = [&](const std::vector<std::uint8_t>& from) {
                tiles.insert(tiles.end(), from.begin() + static_cast<std::ptrdiff_t>(tx * size),
                             from.begin() + static_cast<std::ptrdiff_t>((tx + 1) * size));
            };
            tile(upper);
            tile(band);
        }
        upper.clear();
        band.clear();
    });
    return tiles;
}

} // namespace pindrel
