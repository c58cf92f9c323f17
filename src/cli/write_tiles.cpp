/*
 * Turns a decoded grey image into the text of a C array, passing each band of eight rows through
 * ranking, packing and formatting, and gathering the text so that small bands share one write.
 */
#include "cli/write_tiles.h"

#include <string>
#include <vector>

#include "output/c_array.h"

namespace pindrel {

void write_tiles_in_bands(std::FILE* out, std::string_view name, const grey_image& image,
                          const grey_levels& levels) {
    // Width and height must be multiples of 8. At 160 wide a band is 1280 pixels, and at 2 bits a
    // pixel its 20 tiles take 320 bytes.
    const auto band_pixels = static_cast<std::size_t>(image.width) * 8;
    std::vector<std::uint8_t> indices(band_pixels);
    std::vector<std::uint8_t> tiles(band_pixels / 4);
    // Text is written out in blocks of at least this much.
    constexpr std::size_t text_block = std::size_t{1} << 16;
    // `held` is below text_block whenever a band starts, so the room for one more band's text is
    // enough.
    std::vector<char> text(text_block + c_array_values_size(tiles.size()));
    const std::string opening = c_array_opening(name);
    std::fwrite(opening.data(), 1, opening.size(), out);
    std::size_t held = 0;
    std::uint64_t index = 0;
    for (std::size_t band = 0; band < image.pixels.size(); band += band_pixels) {
        rank_by_brightness(image.pixels.subspan(band, band_pixels), levels, indices);
        pack_tiles_into(indices, image.width, 8, tiles);
        held += c_array_values(std::span(text).subspan(held), tiles, index);
        index += tiles.size();
        // The second test flushes the last band, however little text is held.
        if (held >= text_block || band + band_pixels >= image.pixels.size()) {
            std::fwrite(text.data(), 1, held, out);
            held = 0;
        }
    }
    std::fwrite(c_array_closing.data(), 1, c_array_closing.size(), out);
}

} // namespace pindrel
