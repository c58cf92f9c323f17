#include "run/rom.h"

#include <algorithm>

#include "output/rom.h"
#include "rom/viewer.h"

namespace pindrel {

namespace {

// The data, little-endian, as the viewer's descriptor lays them out (viewer/viewer.c).
struct data_bytes {
    std::vector<std::uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u24(std::size_t v) {
        u16(v & 0xFFFF);
        u8(v >> 16);
    }
    void put_u24(std::size_t at, std::size_t v) {
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
        bytes[at + 2] = static_cast<std::uint8_t>(v >> 16);
    }
    void add(std::span<const std::uint8_t> more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

constexpr unsigned mode_background = 1;
constexpr unsigned mode_sprites = 2;
constexpr unsigned flag_colour = 1;
constexpr unsigned flag_tall = 2;
// Where the descriptor keeps its flags.
constexpr std::size_t flags_at = 6;
// Where the descriptor keeps the offsets of the tiles, the map (or frames), the attributes and
// the palettes.
constexpr std::size_t offsets_at = 17;

// Tiles as video memory holds them, 16 bytes each: a 1-bit tile's rows in both planes, so that
// 1 is colour 3, as GBDK's loader draws it by default.
std::vector<std::uint8_t> two_bit(std::span<const std::uint8_t> tiles, bool one_bit) {
    if (!one_bit) {
        return {tiles.begin(), tiles.end()};
    }
    std::vector<std::uint8_t> out;
    for (const std::uint8_t row : tiles) {
        out.insert(out.end(), {row, row});
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> screen_of(const request& asked, const conversion& result) {
    const auto& options = asked.options;
    const bool one_bit = options.form.one_bit;
    std::vector<std::uint8_t> tiles;
    if (result.tileset) { // numbered first
        tiles = two_bit(result.tileset->tiles, one_bit);
    }
    const auto own = two_bit(result.tiles, one_bit);
    tiles.insert(tiles.end(), own.begin(), own.end());
    const std::size_t count = tiles.size() / 16;

    std::vector<std::uint8_t> map;
    std::vector<std::uint8_t> attributes;
    unsigned first = 0;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t bank0 = count;
    std::size_t bank1 = 0;
    const bool sprites = options.metasprites.has_value();
    if (options.map) {
        first = options.first_tile;
        map = result.map;
        attributes = result.attributes;
        width = static_cast<std::size_t>(result.image().width / 8);
        height = static_cast<std::size_t>(result.image().height / 8);
        bank0 = std::min(count, std::size_t{256} - first);
        bank1 = count - bank0;
    } else if (!sprites) {
        // The tiles in a grid, in the array's order, as many as the tile memory holds (one bank,
        // or the Game Boy Color's two), as wide as the picture's tiles where they fit the
        // background, the last row's rest a blank tile where there is room for one.
        const std::size_t shown = std::min(count, std::size_t{options.cgb ? 512u : 256u});
        const std::size_t across = static_cast<std::size_t>(result.image().width / 8);
        width = std::max<std::size_t>(1, std::min<std::size_t>(across, 32));
        height = (shown + width - 1) / width;
        tiles.resize(shown * 16);
        std::size_t blank = 0;
        if (shown % width != 0 && shown < (options.cgb ? 512u : 256u)) {
            blank = shown;
            tiles.resize(tiles.size() + 16, 0);
        }
        bank0 = std::min<std::size_t>(tiles.size() / 16, 256);
        bank1 = tiles.size() / 16 - bank0;
        for (std::size_t cell = 0; cell < width * height; ++cell) {
            const std::size_t tile = cell < shown ? cell : blank;
            map.push_back(static_cast<std::uint8_t>(tile));
            if (options.cgb) {
                const std::uint8_t palette = tile < result.attributes.size() ? result.attributes[tile] : 0;
                attributes.push_back(static_cast<std::uint8_t>(palette | (tile >= 256 ? 0x08 : 0)));
            }
        }
    }

    data_bytes data;
    data.add(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("PNDR"), 4));
    data.u8(1);
    data.u8(sprites ? mode_sprites : mode_background);
    data.u8((options.cgb ? flag_colour : 0) | (options.form.tall_sprites ? flag_tall : 0));
    data.u8(first);
    data.u16(static_cast<unsigned>(bank0));
    data.u16(static_cast<unsigned>(bank1));
    data.u16(static_cast<unsigned>(sprites ? result.frames.size() : width));
    data.u16(static_cast<unsigned>(height));
    // The palettes are loaded from the first: past the palette base, where the attributes and
    // sprites look for them.
    const unsigned base = options.cgb ? options.palette_base : 0;
    data.u8(static_cast<unsigned>(base + result.palettes.size()));
    for (int k = 0; k < 4; ++k) {
        data.u24(0);
    }
    // A blank tile for the cells around a smaller map: a number bank 0 does not use.
    const std::size_t after = first + bank0;
    data.u8(after < 256 ? static_cast<unsigned>(after) : 0);
    data.u8(after < 256 || first > 0 ? 1 : 0);
    data.put_u24(offsets_at, data.bytes.size());
    data.add(tiles);
    data.put_u24(offsets_at + 3, data.bytes.size());
    if (sprites) {
        // Each frame: where its items are, and how many (a frame shows 40 at most).
        const std::size_t table = data.bytes.size();
        data.bytes.resize(table + 4 * result.frames.size());
        for (std::size_t k = 0; k < result.frames.size(); ++k) {
            const auto items = result.frames[k];
            data.put_u24(table + 4 * k, data.bytes.size());
            data.bytes[table + 4 * k + 3] = static_cast<std::uint8_t>(std::min<std::size_t>(items.size(), 255));
            for (const auto& item : items) {
                data.u8(static_cast<std::uint8_t>(item.dy));
                data.u8(static_cast<std::uint8_t>(item.dx));
                data.u8(item.tile);
                data.u8(item.props);
            }
        }
    } else {
        data.add(map);
    }
    data.put_u24(offsets_at + 6, data.bytes.size());
    data.add(attributes);
    data.put_u24(offsets_at + 9, data.bytes.size());
    // Below the base, the first palette again: cells around a smaller map are drawn through
    // palette 0, as they are without a base.
    const auto colours = result.palette_colours();
    for (unsigned k = 0; k < 4 * base && !colours.empty(); ++k) {
        data.u16(colours[k % 4]);
    }
    for (const gbc_colour c : colours) {
        data.u16(c);
    }
    return data.bytes;
}

std::vector<std::uint8_t> rom_of(const request& asked, std::span<const std::uint8_t> screen) {
    return game_boy_rom(viewer_program, screen, asked.array_name, asked.options.cgb);
}

std::vector<std::uint8_t> rom_of(const request& asked, const conversion& result) {
    return rom_of(asked, screen_of(asked, result));
}

std::vector<std::uint8_t> game_rom_of(std::span<const std::vector<std::uint8_t>> screens,
                                      std::string_view title) {
    data_bytes data;
    data.add(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("PNDG"), 4));
    data.u8(1);
    data.u8(static_cast<unsigned>(screens.size()));
    data.bytes.resize(data.bytes.size() + 3 * screens.size());
    bool colour = false;
    for (std::size_t k = 0; k < screens.size(); ++k) {
        data.put_u24(6 + 3 * k, data.bytes.size());
        data.add(screens[k]);
        colour = colour ||
                 (screens[k].size() > flags_at && (screens[k][flags_at] & flag_colour) != 0);
    }
    return game_boy_rom(viewer_program, data.bytes, title, colour);
}

} // namespace pindrel
