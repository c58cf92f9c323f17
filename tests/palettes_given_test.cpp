// A colour game's palettes, on the built tool (native, Windows or npm): palettes given and shared
// by a chain of images, a palette base, a key colour, blank tiles, a tileset's palettes filled
// where they have room; every output drawn back through its palettes by the model
// (support/colour_model.h) and compared with the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/colour_model.h"

namespace {

using namespace cli;
using namespace colour_model;

class CgbPalettes : public temp_dir_test {};

// Colour k of of_sets (support/colour_model.h), 15-bit.
colour15 colour_k(int k) {
    return static_cast<colour15>(k) | (31u - static_cast<colour15>(k)) << 5 |
           static_cast<colour15>(k * 7 % 32) << 10;
}

// Palettes as --palettes-file writes them: two bytes a colour, little-endian.
std::string raw(const std::vector<colour15>& colours) {
    std::string text;
    for (const colour15 c : colours) {
        text += static_cast<char>(c & 0xFF);
        text += static_cast<char>(c >> 8);
    }
    return text;
}

// The tiles and attributes of a source without a map, drawn back through palettes loaded from
// palette `base` (the entries before it none of the image's).
void expect_tiles_drawn(const picture& image, const source& s, const std::string& base_name,
                        int base = 0) {
    std::vector<colour15> loaded(static_cast<std::size_t>(4 * base), 0x7FFF + 1);
    const auto& own = s.palettes.at(base_name + "_palettes");
    loaded.insert(loaded.end(), own.begin(), own.end());
    const bytes& attributes = s.arrays.at(base_name + "_attributes");
    const int across = image.width / 8;
    expect_drawn(image, loaded, s.arrays.at(base_name + "_tiles"), false, [&](int cx, int cy) {
        const auto t = static_cast<std::size_t>(cy * across + cx);
        return std::pair{t, int{attributes.at(t)}};
    });
}

// Three screens of a level, converted in a chain: each takes the palettes of the one before
// (--palettes, the raw form --palettes-file wrote), which stay first and as they were, entry for
// entry; new colours take new palettes after them; each screen draws back through the shared
// palettes.
TEST_F(CgbPalettes, AChainOfScreensSharesItsPalettes) {
    const std::vector<std::vector<std::vector<int>>> screens = {
        {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1}, {4, 6, 7}},
        {{0, 1, 2}, {8, 9, 10}, {5, 6}, {8, 10}},       // one new palette: 8, 9, 10
        {{0, 3}, {9, 10}, {11, 12, 13, 14}, {4, 5, 6}}, // one more: 11 to 14
    };
    std::vector<colour15> before;
    std::string given;
    for (std::size_t k = 0; k < screens.size(); ++k) {
        SCOPED_TRACE(k);
        const picture image = of_sets(4, screens[k]);
        const std::string name = "screen" + std::to_string(k);
        std::vector<std::string> args{"--cgb", "--palettes-file=" + path(name + ".pal"),
                                      "--output=" + path(name + ".c")};
        if (!given.empty()) {
            args.push_back("--palettes=" + given);
        }
        args.push_back(write_png(name + ".png", image.width, image.height, image.rgba, 4));
        const auto r = pindrel(args);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const source s = read_source(read(path(name + ".c")));
        const auto& colours = s.palettes.at(name + "_palettes");
        EXPECT_EQ(colours.size(), 4 * (2 + k));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), colours.begin()))
            << "the palettes given first, as they were";
        EXPECT_EQ(read(path(name + ".pal")), raw(colours));
        expect_tiles_drawn(image, s, name);
        before = colours;
        given = path(name + ".pal");
    }
}

// Palettes given as an image: a row of 4 pixels a palette, each entry where the artist put it
// (here darkest first, the reverse of the tool's own order), kept so even where a tile uses
// only some of them, and unused ones kept too.
TEST_F(CgbPalettes, PalettesGivenAsAnImageKeepTheirOrder) {
    picture palettes{4, 2, bytes(4 * 2 * 4)};
    const int entries[2][4] = {{3, 2, 1, 0}, {30, 29, 28, 27}};
    for (int row = 0; row < 2; ++row) {
        for (int e = 0; e < 4; ++e) {
            const colour15 c = colour_k(entries[row][e]);
            auto* px = &palettes.rgba[static_cast<std::size_t>(4 * (row * 4 + e))];
            for (int ch = 0; ch < 3; ++ch) {
                const unsigned five = c >> (5 * ch) & 31;
                px[ch] = static_cast<std::uint8_t>(five << 3 | five >> 2);
            }
            px[3] = 255;
        }
    }
    const std::string given = write_png("palettes.png", 4, 2, palettes.rgba, 4);
    const picture image = of_sets(2, {{0, 1}, {2, 3}});
    const auto r = pindrel({"--cgb", "--palettes=" + given,
                            write_png("art.png", image.width, image.height, image.rgba, 4)});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const source s = read_source(r.out);
    const std::vector<colour15> expected = {colour_k(3),  colour_k(2),  colour_k(1),  colour_k(0),
                                            colour_k(30), colour_k(29), colour_k(28), colour_k(27)};
    EXPECT_EQ(s.palettes.at("art_palettes"), expected) << "no palette added, none reordered";
    expect_tiles_drawn(image, s, "art");
    // Bytes that are neither: the message says what palettes are.
    const std::string odd = write_file("odd.pal", "12345");
    expect_failure(pindrel({"--cgb", "--palettes=" + odd, path("art.png")}),
                   "(;^_^) Oopsie! The palettes " + odd +
                       " are neither an image of 4 pixels a row (a palette a row, at most 8 rows) "
                       "nor palettes as --palettes-file writes them.\n",
                   "");
    const std::string wide = write_png("wide.png", 8, 1, bytes(8 * 3, 0), 3);
    expect_failure(pindrel({"--cgb", "--palettes=" + wide, path("art.png")}),
                   "(;^_^) Oopsie! The palettes " + wide +
                       " are neither an image of 4 pixels a row (a palette a row, at most 8 rows) "
                       "nor palettes as --palettes-file writes them.\n");
    expect_failure(pindrel({"--cgb", "--palettes=" + path("none.pal"), path("art.png")}),
                   open_message(path("none.pal")));
}

// Where the palettes given fill the Game Boy Color's 8 and a tile fits none, the tile is named;
// where there is room but not enough, the palettes needed are told.
TEST_F(CgbPalettes, ATileThatFitsNoneGiven) {
    std::vector<colour15> eight;
    for (int k = 0; k < 32; ++k) {
        eight.push_back(colour_k(k));
    }
    const std::string full = write_file("full.pal", raw(eight));
    const picture image = of_sets(2, {{0, 1}, {4, 7, 8}});
    const std::string png = write_png("art.png", image.width, image.height, image.rgba, 4);
    expect_failure(pindrel({"--cgb", "--palettes=" + full, png}),
                   "(;^_^) Oopsie! The tile at 8,0 fits none of the palettes given, and there is no "
                   "room for another.\n");
    eight.resize(28);
    const std::string seven = write_file("seven.pal", raw(eight));
    const auto r = pindrel({"--cgb", "--palettes=" + seven, png});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(read_source(r.out).palettes.at("art_palettes").size(), 32u);
    expect_tiles_drawn(image, read_source(r.out), "art");
    // From palette 1, seven is all there is room for.
    expect_failure(pindrel({"--cgb", "--palettes=" + seven, "--palette-base=1", png}),
                   "(;^_^) Oopsie! The tile at 8,0 fits none of the palettes given, and there is no "
                   "room for another.\n");
    // Six, from palette 1: room for one, where two are needed.
    eight.resize(24);
    const picture two_new = of_sets(2, {{24, 25, 26, 27}, {28, 29, 30, 31}});
    expect_failure(pindrel({"--cgb", "--palettes=" + write_file("six.pal", raw(eight)),
                            "--palette-base=1",
                            write_png("two.png", two_new.width, two_new.height, two_new.rgba, 4)}),
                   "(;^_^) Oopsie! The image needs 8 palettes; from palette 1, a Game Boy Color "
                   "has 7.\n");
}

// --palette-base=N: the image's palettes numbered from N in its attributes and its sprites'
// properties; the array holds its own, to load at N; the header says N.
TEST_F(CgbPalettes, APaletteBase) {
    const picture image = of_sets(2, {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1}, {5}});
    const std::string png = write_png("hero.png", image.width, image.height, image.rgba, 4);
    const auto r = pindrel({"--cgb", "--palette-base=4", "--header=" + path("hero.h"), png});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const source s = read_source(r.out);
    EXPECT_EQ(s.palettes.at("hero_palettes").size(), 8u);
    for (const std::uint8_t a : s.arrays.at("hero_attributes")) {
        EXPECT_TRUE(a == 4 || a == 5) << int{a};
    }
    expect_tiles_drawn(image, s, "hero", 4);
    EXPECT_NE(read(path("hero.h")).find("#define HERO_PALETTES_COUNT 2\n#define HERO_PALETTE_BASE 4\n"),
              std::string::npos)
        << read(path("hero.h"));
    // A sheet's sprites carry it in their properties.
    const auto sheet = pindrel({"--cgb", "--palette-base=6", "--metasprites=8x8", png});
    ASSERT_EQ(sheet.exit_status, 0) << sheet.err;
    EXPECT_NE(sheet.out.find(", 0x06),"), std::string::npos) << sheet.out;
    EXPECT_NE(sheet.out.find(", 0x07),"), std::string::npos) << sheet.out;
    EXPECT_EQ(sheet.out.find(", 0x00),"), std::string::npos) << sheet.out;
    // More than 8 - N: refused.
    expect_failure(pindrel({"--cgb", "--palette-base=7", png}),
                   "(;^_^) Oopsie! The image needs 2 palettes; from palette 7, a Game Boy Color "
                   "has 1.\n");
    for (const std::string word : {"--palette-base=8", "--palette-base=-1", "--palette-base=x"}) {
        expect_misuse(pindrel({"--cgb", word, png}),
                      "(;^_^) Oopsie! The option " + word + " takes a palette from 0 to 7.\n");
    }
    expect_misuse(pindrel({"--palette-base=2", png}),
                  "(;^_^) Oopsie! The option --palette-base needs --cgb.\n");
    expect_misuse(pindrel({"--palettes=" + png, png}),
                  "(;^_^) Oopsie! The option --palettes needs --cgb.\n");
}

// A tile all see-through, or all of one colour a palette there holds, joins a palette there: a
// blank tile costs none. A sheet that needs 8 palettes converts with a blank row besides.
TEST_F(CgbPalettes, BlankTilesTakeNoPalette) {
    picture one = of_sets(2, {{1, 2, 3}, {1}});
    for (int y = 0; y < 8; ++y) {
        for (int x = 8; x < 16; ++x) {
            one.rgba[static_cast<std::size_t>(4 * (y * 16 + x) + 3)] = 0;
        }
    }
    const auto r = pindrel({"--cgb", "--transparent", write_png("one.png", 16, 8, one.rgba, 4)});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(read_source(r.out).palettes.at("one_palettes").size(), 4u) << "one palette";
    // Eight tiles of three colours apart (8 palettes), then a row of see-through tiles.
    std::vector<std::vector<int>> rows;
    for (int t = 0; t < 8; ++t) {
        rows.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    }
    for (int t = 0; t < 8; ++t) {
        rows.push_back({0});
    }
    picture sheet = of_sets(8, rows);
    for (std::size_t p = 8 * 64 * 4; p < sheet.rgba.size(); p += 4) {
        sheet.rgba[p + 3] = 0;
    }
    const auto full = pindrel({"--cgb", "--transparent", "--metasprites=16x16",
                               write_png("sheet.png", 64, 16, sheet.rgba, 4)});
    ASSERT_EQ(full.exit_status, 0) << full.err;
    EXPECT_EQ(read_source(full.out).palettes.at("sheet_palettes").size(), 32u);
}

// --transparent=#RRGGBB: pixels of that colour are see-through, as alpha 0 is: in colour, those
// of its colour (its top 5 bits a channel); in grey, those of its grey. Without it, sprites of
// opaque art are told how many pixels they will not draw.
TEST_F(CgbPalettes, AKeyColour) {
    // A sheet of two 16x16 frames on an orange background, no alpha.
    const std::uint8_t orange[3] = {255, 128, 64};
    picture sheet = of_sets(4, {{1, 2, 3}, {4, 5, 6}, {1, 2}, {7}, {1, 3}, {4}, {2}, {5, 6}});
    std::size_t background = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            if ((x + y) % 3 == 0 || y < 2) {
                std::copy_n(orange, 3, &sheet.rgba[static_cast<std::size_t>(4 * (y * 32 + x))]);
                ++background;
            }
        }
    }
    const std::string png = write_png("sheet.png", 32, 16, sheet.rgba, 4);
    const auto r = pindrel({"--cgb", "--metasprites=16x16", "--transparent=#FF8040", png, "hero"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Drawn back: every item through its palette; orange pixels drawn by none.
    const source s = read_source(r.out);
    const bytes& tiles = s.arrays.at("hero");
    const auto& colours = s.palettes.at("hero_palettes");
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const auto at = r.out.find("hero_metasprite" + std::to_string(frame) + "[] = {");
        const auto end = r.out.find("METASPR_TERM", at);
        std::vector<int> drawn(256, -1);
        int x = 8, y = 8; // the pivot, the frame's centre
        for (auto item = r.out.find("METASPR_ITEM(", at); item < end;
             item = r.out.find("METASPR_ITEM(", item + 1)) {
            int dy = 0, dx = 0, tile = 0;
            unsigned props = 0;
            ASSERT_EQ(std::sscanf(r.out.c_str() + item, "METASPR_ITEM(%d, %d, %d, 0x%x)", &dy, &dx,
                                  &tile, &props),
                      4);
            y += dy;
            x += dx;
            for (int py = 0; py < 8; ++py) {
                for (int px = 0; px < 8; ++px) {
                    const int number = pixel_of(tiles, static_cast<std::size_t>(tile), px, py);
                    if (number != 0) {
                        drawn[static_cast<std::size_t>((y + py) * 16 + x + px)] = static_cast<int>(
                            colours.at(4 * (props & 7) + static_cast<unsigned>(number)));
                    }
                }
            }
        }
        for (int py = 0; py < 16; ++py) {
            for (int px = 0; px < 16; ++px) {
                const int sx = frame * 16 + px;
                const colour15 c = sheet.colour(sx, py);
                const int expected = c == colour_of(orange) ? -1 : static_cast<int>(c);
                EXPECT_EQ(drawn[static_cast<std::size_t>(py * 16 + px)], expected) << px << "," << py;
            }
        }
    }
    // Without the key, each palette's entry 0 is a colour a sprite does not draw: told.
    const auto lost = pindrel({"--cgb", "--metasprites=16x16", png, "hero"});
    ASSERT_EQ(lost.exit_status, 0) << lost.err;
    EXPECT_TRUE(lost.err.starts_with("(;^_^) Note: "));
    EXPECT_NE(lost.err.find(" color 0, which a sprite does not draw; --transparent makes pixels "
                            "of alpha 0 see-through, --transparent=#RRGGBB those of a key color.\n"),
              std::string::npos)
        << lost.err;
    EXPECT_EQ(pindrel({"--cgb", "--transparent=#FF8040", "--sprites=8x16", png}).err, "");
    // In grey: the key's grey (255, 128, 64 gives 158) is see-through, colour 0.
    bytes grey(16 * 8, 40);
    for (std::size_t p = 0; p < grey.size(); p += 3) {
        grey[p] = 158;
    }
    grey[1] = 200;
    const auto keyed = pindrel({"--transparent=#FF8040", write_png("grey.png", 16, 8, grey), "g"});
    ASSERT_EQ(keyed.exit_status, 0) << keyed.err;
    bytes alpha_grey;
    for (const std::uint8_t g : grey) {
        alpha_grey.insert(alpha_grey.end(), {g, static_cast<std::uint8_t>(g == 158 ? 0 : 255)});
    }
    EXPECT_EQ(keyed.out,
              pindrel({"--transparent", write_png("alpha.png", 16, 8, alpha_grey, 2), "g"}).out);
}

// A tileset's palettes take the level's new colours where they have room, without a byte of the
// tileset's tiles or its palettes' entries changed; new palettes only after. With the tileset's,
// the palettes are held to the Game Boy Color's 8.
TEST_F(CgbPalettes, ATilesetsPalettesTakeNewColoursWhereTheyHaveRoom) {
    const picture set = of_sets(2, {{0, 1, 2}, {4, 5, 6, 7}});
    const std::string set_png = write_png("font.png", 16, 8, set.rgba, 4);
    const source own = read_source(pindrel({"--cgb", "--map", set_png}).out);
    const picture level = of_sets(3, {{0, 1, 2}, {0, 3}, {4, 5}});
    const auto r = pindrel({"--cgb", "--map", "--tileset=" + set_png,
                            write_png("level.png", 24, 8, level.rgba, 4)});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const source s = read_source(r.out);
    const auto& colours = s.palettes.at("level_palettes");
    const auto& set_colours = own.palettes.at("font_palettes");
    ASSERT_EQ(colours.size(), set_colours.size()) << "no new palette: colour 3 joins the first";
    for (std::size_t e = 0; e < colours.size(); ++e) {
        if (set_colours[e] != 0) {
            EXPECT_EQ(colours[e], set_colours[e]) << "entry " << e << " kept";
        }
    }
    bytes all = own.arrays.at("font_tiles");
    const bytes& mine = s.arrays.count("level_tiles") ? s.arrays.at("level_tiles") : bytes{};
    all.insert(all.end(), mine.begin(), mine.end());
    expect_drawn(level, colours, all, false,
                 drawn_map{s.arrays.at("level_map"), s.arrays.at("level_map_attributes"), 3, 0});
    // Five full palettes in the tileset and four more in the level: 9, refused.
    std::vector<std::vector<int>> five;
    std::vector<std::vector<int>> four;
    for (int p = 0; p < 9; ++p) {
        (p < 5 ? five : four).push_back({4 * p % 32, 4 * p % 32 + 1, 4 * p % 32 + 2, 4 * p % 32 + 3});
    }
    four.back() = {1, 5, 9, 13};
    const picture five_set = of_sets(5, five);
    const picture four_level = of_sets(4, four);
    expect_failure(pindrel({"--cgb", "--map",
                            "--tileset=" + write_png("five.png", 40, 8, five_set.rgba, 4),
                            write_png("four.png", 32, 8, four_level.rgba, 4)}),
                   "(;^_^) Oopsie! The image needs 9 palettes; a Game Boy Color has 8.\n");
}

} // namespace

namespace {

// A picture of 8x8 tiles, each given by a function of its pixel (x, y) to an RGB colour.
template <class Paint> picture painted(int across, int down, Paint paint) {
    picture p{across * 8, down * 8, bytes(static_cast<std::size_t>(across * down * 256))};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::array<std::uint8_t, 3> rgb = paint(x / 8 + y / 8 * across, x % 8, y % 8);
            auto* px = &p.rgba[static_cast<std::size_t>(4 * (y * p.width + x))];
            std::copy(rgb.begin(), rgb.end(), px);
            px[3] = 255;
        }
    }
    return p;
}

// A 5-bit channel widened to 8, as the colours are written.
std::uint8_t w(unsigned five) {
    return static_cast<std::uint8_t>(five << 3 | five >> 2);
}

// A tile whose colours fit two palettes takes the one that makes it a tile there already: here
// the second that holds it, through which its colour numbers are another tile's (with --flips,
// that tile's mirror's), rather than the first. Three palettes of four colours each, made by a
// tile of each: the first holds white, cyan, magenta and black; the second white, yellow, cyan
// and red; the third four greys. Brightest first, white and cyan are entries 0 and 1 of the
// first, 0 and 2 of the second; the greys' 0 and 2 draw the other tile.
TEST_F(CgbPalettes, ATileTakesThePaletteThatRepeatsATile) {
    using rgb = std::array<std::uint8_t, 3>;
    const rgb white{w(31), w(31), w(31)}, cyan{0, w(31), w(31)}, magenta{w(31), 0, w(31)},
        black{0, 0, 0}, yellow{w(31), w(31), 0}, red{w(31), 0, 0}, grey0{w(16), w(16), w(16)},
        grey1{w(8), w(8), w(8)}, grey2{w(4), w(4), w(4)}, grey3{w(2), w(2), w(2)};
    const rgb full[3][4] = {{white, cyan, magenta, black},
                            {white, yellow, cyan, red},
                            {grey0, grey1, grey2, grey3}};
    const auto shape = [](int x, int y) { return (x + 2 * y) % 3 == 0 || x == 0; };
    for (const bool flips : {false, true}) {
        SCOPED_TRACE(flips);
        const picture image = painted(5, 1, [&](int tile, int x, int y) -> rgb {
            if (tile < 3) {
                return full[tile][static_cast<std::size_t>((x + y) % 4)];
            }
            if (tile == 3) { // the greys' entries 0 and 2, mirrored where flips are asked for
                return shape(flips ? 7 - x : x, y) ? grey0 : grey2;
            }
            return shape(x, y) ? white : cyan;
        });
        std::vector<std::string> args{"--cgb", "--map"};
        if (flips) {
            args.push_back("--flips");
        }
        args.push_back(write_png("art.png", image.width, image.height, image.rgba, 4));
        const auto r = pindrel(args);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        const source s = read_source(r.out);
        // The three full tiles are one tile through their palettes; the last two, another.
        EXPECT_EQ(s.arrays.at("art_tiles").size(), 2u * 16);
        expect_drawn(image, s.palettes.at("art_palettes"), s.arrays.at("art_tiles"), false,
                     drawn_map{s.arrays.at("art_map"), s.arrays.at("art_map_attributes"), 5, 0});
    }
}

// The forms' edges: exactly 512 distinct tiles fill both banks, 513 are refused; a tileset's
// tiles count in bank 0; 8x16 sprites have an attribute a tile, alike in a pair; a 16-bit file's
// colours are its samples' high bytes; a crowded tile of see-through pixels counts its opaque
// colours; only raw files asked for write nothing on standard output; a map named as the
// palettes' count is refused.
TEST_F(CgbPalettes, TheEdgesOfTheForms) {
    // Tile n: its number's bits in black on white.
    const auto numbered = [](int tile, int x, int y) -> std::array<std::uint8_t, 3> {
        const bool set = (tile >> ((x + 8 * y) % 10) & 1) != 0;
        return set ? std::array<std::uint8_t, 3>{0, 0, 0} : std::array<std::uint8_t, 3>{255, 255, 255};
    };
    const picture full = painted(32, 16, numbered);
    const auto r = pindrel({"--cgb", "--map", "--header=" + path("full.h"),
                            write_png("full.png", full.width, full.height, full.rgba, 4)});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(read(path("full.h")).find("#define FULL_TILES_BANK0_COUNT 256\n#define FULL_TILES_BANK1_COUNT 256\n"),
              std::string::npos);
    const picture over = painted(27, 19, numbered);
    expect_failure(pindrel({"--cgb", "--map", write_png("over.png", over.width, over.height, over.rgba, 4)}),
                   "(;^_^) Oopsie! The image has 513 distinct tiles; tile numbers 0 to 255 and a "
                   "second bank's 256 hold 512.\n");
    // A tileset of 4 tiles from 100: bank 0 holds 152 of the screen's own.
    const picture set = painted(4, 1, numbered);
    const picture screen = painted(20, 10, [&](int tile, int x, int y) { return numbered(tile + 4, x, y); });
    const auto with_set = pindrel({"--cgb", "--map", "--first-tile=100", "--header=" + path("screen.h"),
                                   "--tileset=" + write_png("font.png", 32, 8, set.rgba, 4),
                                   write_png("screen.png", screen.width, screen.height, screen.rgba, 4)});
    ASSERT_EQ(with_set.exit_status, 0) << with_set.err;
    EXPECT_NE(read(path("screen.h")).find("#define SCREEN_TILES_BANK0_COUNT 152\n#define SCREEN_TILES_BANK1_COUNT 48\n"),
              std::string::npos)
        << read(path("screen.h"));
    bytes all = read_source(pindrel({"--cgb", "--map", path("font.png")}).out).arrays.at("font_tiles");
    const source s = read_source(with_set.out);
    const bytes& own = s.arrays.at("screen_tiles");
    all.insert(all.end(), own.begin(), own.end());
    expect_drawn(screen, s.palettes.at("screen_palettes"), all, false,
                 drawn_map{s.arrays.at("screen_map"), s.arrays.at("screen_map_attributes"), 20, 100});
    // 8x16 sprites: an attribute a tile.
    const picture pairs = of_sets(2, {{1, 2}, {3, 4}, {1}, {4}});
    const auto tall = pindrel({"--cgb", "--sprites=8x16", write_png("tall.png", 16, 16, pairs.rgba, 4)});
    ASSERT_EQ(tall.exit_status, 0) << tall.err;
    const source t = read_source(tall.out);
    ASSERT_EQ(t.arrays.at("tall_attributes").size(), 4u);
    EXPECT_EQ(t.arrays.at("tall_attributes")[0], t.arrays.at("tall_attributes")[1]);
    // 16-bit samples: their high bytes, whatever the low ones hold.
    std::string wide = "P6\n8 8\n65535\n";
    std::string narrow = "P6\n8 8\n255\n";
    for (int p = 0; p < 64; ++p) {
        for (int c = 0; c < 3; ++c) {
            const auto high = static_cast<char>(p % 3 == c ? 0xC8 : 0x20);
            wide += high;
            wide += static_cast<char>(0xF8);
            narrow += high;
        }
    }
    const auto sixteen = pindrel({"--cgb", write_file("wide.ppm", wide), "c"});
    ASSERT_EQ(sixteen.exit_status, 0) << sixteen.err;
    EXPECT_EQ(sixteen.out, pindrel({"--cgb", write_file("narrow.ppm", narrow), "c"}).out);
    // A crowded tile with see-through pixels: its opaque colours counted.
    picture crowded = of_sets(1, {{1, 2, 3, 4, 5}});
    for (std::size_t p = 0; p < crowded.rgba.size(); p += 4 * 5) {
        crowded.rgba[p + 3] = 0; // each pixel of colour 1
    }
    expect_failure(pindrel({"--cgb", "--transparent", write_png("crowded.png", 8, 8, crowded.rgba, 4)}),
                   "(;^_^) Oopsie! The tile at 0,0 has 4 opaque colors; a Game Boy Color palette "
                   "holds 3 besides see-through color 0.\n");
    // Only raw files: nothing on standard output.
    const auto raw_only = pindrel({"--cgb", "--palettes-file=" + path("p.pal"), path("tall.png")});
    EXPECT_EQ(raw_only.exit_status, 0) << raw_only.err;
    EXPECT_EQ(raw_only.out, "");
    EXPECT_EQ(read(path("p.pal")).size(), t.palettes.at("tall_palettes").size() * 2);
    expect_misuse(pindrel({"--cgb", "--map=HERO_PALETTES_COUNT", "--header=" + path("h.h"),
                           path("tall.png"), "hero"}),
                  "(;^_^) Oopsie! The name \"HERO_PALETTES_COUNT\" is one the header defines as a "
                  "macro.\n");
}

} // namespace

namespace {

// The palettes are written in the art's own 8-bit values, the first pixel's of each colour
// (RGB8 keeps their top 5 bits, the colour itself): a search of the source for the colour the
// artist picked finds it. A colour only the palettes given hold is its 5 bits widened.
TEST_F(CgbPalettes, PalettesAreWrittenAsTheArtHasThem) {
    picture p{16, 8, bytes(16 * 8 * 4, 255)};
    const std::uint8_t picked[3][3] = {{136, 192, 248}, {139, 199, 255}, {10, 20, 30}};
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 8; ++y) {
            // The second colour is the first's on the hardware: RGB8 of the first pixel's.
            const auto& rgb = picked[x < 8 ? (x + y) % 2 : 2];
            std::copy_n(rgb, 3, &p.rgba[static_cast<std::size_t>(4 * (y * 16 + x))]);
        }
    }
    const std::string given = write_file("given.pal", std::string("\x1F\x00\x00\x00\x00\x00\x00\x00", 8));
    const auto r = pindrel({"--cgb", "--palettes=" + given, write_png("art.png", 16, 8, p.rgba, 4)});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("\tRGB8(255, 0, 0), RGB8(0, 0, 0), RGB8(0, 0, 0), RGB8(0, 0, 0),\n"
                         "\tRGB8(136, 192, 248), RGB8(10, 20, 30), RGB8(0, 0, 0), RGB8(0, 0, 0)\n"),
              std::string::npos)
        << r.out;
}

} // namespace
