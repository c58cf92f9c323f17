// The Game Boy Color (--cgb), on the built tool (native, Windows or npm): every output drawn back
// by a model written here from what the hardware does (a tile's pixel is an entry of the
// palette its attribute names; a background cell's attribute also names its tile's bank and
// flips; a sprite's, in its properties) and compared, pixel by pixel, with the image's colours,
// on random pictures of designed palettes; the palettes the fewest there are; the refusals and
// misuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "support/cli.h"
#include "support/colour_model.h"

namespace {

using namespace cli;
using namespace colour_model;

class Cgb : public temp_dir_test {};

TEST_F(Cgb, TilesPalettesAndAttributesDrawBackTheImage) {
    std::mt19937 random(3);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        const int palettes = 1 + trial % 8;
        const picture image = designed(6, 4, palettes, random);
        const std::string png = write_png("art.png", image.width, image.height, image.rgba, 4);
        const auto r = pindrel({"--cgb", png, "art_tiles"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const source s = read_source(r.out);
        EXPECT_EQ(s.includes, std::vector<std::string>{"gb/cgb.h"});
        const bytes& tiles = s.arrays.at("art_tiles");
        const bytes& attributes = s.arrays.at("art_attributes");
        const auto& colours = s.palettes.at("art_palettes");
        ASSERT_EQ(tiles.size(), 24u * 16);
        ASSERT_EQ(attributes.size(), 24u);
        EXPECT_LE(colours.size(), 4u * static_cast<std::size_t>(palettes)) << "the designed palettes are a grouping";
        EXPECT_EQ(colours.size() % 4, 0u);
        expect_drawn(image, colours, tiles, false, [&](int cx, int cy) {
            const auto t = static_cast<std::size_t>(cy * 6 + cx);
            return std::pair{t, int{attributes[t]}};
        });
        // Within a palette, its colours brightest first, as the decoder weighs them.
        for (std::size_t p = 0; p + 4 <= colours.size(); p += 4) {
            const auto bright = [](colour15 c) {
                const auto w = [](unsigned five) { return five << 3 | five >> 2; };
                return (w(c & 31) * 77 + w(c >> 5 & 31) * 150 + w(c >> 10 & 31) * 29) >> 8;
            };
            for (std::size_t e = p; e + 1 < p + 4; ++e) {
                if (colours[e + 1] != 0) {
                    EXPECT_GE(bright(colours[e]), bright(colours[e + 1]));
                }
            }
        }
    }
}

TEST_F(Cgb, MapsDrawBackThroughTheirAttributes) {
    std::mt19937 random(5);
    // 17 x 17 tiles of one palette, nearly every one new: more than bank 0 holds from 100.
    const picture many = designed(17, 17, 1, random, false);
    const picture mirrored = with_mirrors(designed(8, 4, 3, random));
    const struct {
        const picture* image;
        std::vector<std::string> options;
        int first;
    } cases[] = {
        {&many, {}, 0},
        {&many, {"--first-tile=100"}, 100},
        {&mirrored, {}, 0},
        {&mirrored, {"--flips"}, 0},
        {&mirrored, {"--flips", "--first-tile=7"}, 7},
    };
    std::vector<std::size_t> counts;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        const picture& image = *c.image;
        const std::string png = write_png("scene.png", image.width, image.height, image.rgba, 4);
        std::vector<std::string> args{"--cgb", "--map", "--header=" + path("scene.h")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(png);
        const auto r = pindrel(args);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        const source s = read_source(r.out);
        const bytes& tiles = s.arrays.at("scene_tiles");
        const bytes& map = s.arrays.at("scene_map");
        const bytes& attributes = s.arrays.at("scene_map_attributes");
        ASSERT_EQ(map.size(), attributes.size());
        expect_drawn(image, s.palettes.at("scene_palettes"), tiles, false,
                     drawn_map{map, attributes, image.width / 8, c.first});
        const std::size_t count = tiles.size() / 16;
        counts.push_back(count);
        // The header counts each bank's tiles, bank 0's first in the array.
        const std::string header = read(path("scene.h"));
        const std::size_t bank0 = std::min(count, static_cast<std::size_t>(256 - c.first));
        EXPECT_NE(header.find("#define SCENE_TILES_BANK0_COUNT " + std::to_string(bank0) + "\n" +
                              "#define SCENE_TILES_BANK1_COUNT " + std::to_string(count - bank0) + "\n"),
                  std::string::npos)
            << header;
        EXPECT_NE(header.find("#define SCENE_PALETTES_COUNT " +
                              std::to_string(s.palettes.at("scene_palettes").size() / 4) + "\n"),
                  std::string::npos);
        const bool second_bank = std::any_of(attributes.begin(), attributes.end(),
                                             [](std::uint8_t a) { return (a & 0x08) != 0; });
        EXPECT_EQ(second_bank, count > bank0);
    }
    EXPECT_GT(counts[0], 256u) << "the second bank in use";
    EXPECT_LT(counts[3], counts[2]) << "mirrored tiles written once";
    EXPECT_LE(counts[3], 16u) << "no more than the left half's tiles";
}

// The same shapes in two colourings are one tile: the attribute picks the palette.
TEST_F(Cgb, ATileInTwoColouringsIsOneTile) {
    // Two palettes, each brightest first: the left tile's pixels through the first, the right
    // tile's, of the same shape, through the second.
    const std::uint8_t first[4][3] = {{255, 255, 255}, {255, 132, 132}, {132, 0, 0}, {0, 0, 0}};
    const std::uint8_t second[4][3] = {{206, 255, 206}, {0, 255, 0}, {0, 132, 0}, {0, 0, 66}};
    std::mt19937 random(9);
    picture p{16, 8, bytes(16 * 8 * 4)};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const auto entry = static_cast<std::size_t>((x + y) % 4 == 0 ? x % 4 : random() % 4);
            for (int half = 0; half < 2; ++half) {
                const std::uint8_t* rgb = half == 0 ? first[entry] : second[entry];
                auto* px = &p.rgba[static_cast<std::size_t>(4 * (y * 16 + half * 8 + x))];
                std::copy(rgb, rgb + 3, px);
                px[3] = 255;
            }
        }
    }
    const auto r = pindrel({"--cgb", "--map", write_png("two.png", 16, 8, p.rgba, 4)});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const source s = read_source(r.out);
    EXPECT_EQ(s.arrays.at("two_tiles").size(), 16u) << "one tile";
    EXPECT_EQ(s.arrays.at("two_map"), (bytes{0, 0}));
    EXPECT_EQ(s.arrays.at("two_map_attributes"), (bytes{0, 1}));
    EXPECT_EQ(s.palettes.at("two_palettes").size(), 8u);
    expect_drawn(p, s.palettes.at("two_palettes"), s.arrays.at("two_tiles"), false,
                 drawn_map{s.arrays.at("two_map"), s.arrays.at("two_map_attributes"), 2, 0});
}

// Four copies of four tiles whose colours fit two palettes, {0,1,3,4} and {0,1,2,5}, where
// grouping them first-fit (in reading order) or largest first needs three: 8 palettes for the
// picture, where those groupings need 12, more than a Game Boy Color has.
TEST_F(Cgb, TheFewestPalettesWhereFirstFitNeedsMoreThanThereAre) {
    std::vector<std::vector<int>> tiles;
    for (int copy = 0; copy < 4; ++copy) {
        for (const auto& set : std::vector<std::vector<int>>{{0, 1, 4}, {0, 1, 5}, {0, 3, 4}, {1, 2, 5}}) {
            std::vector<int> moved;
            for (const int c : set) {
                moved.push_back(c + 6 * copy);
            }
            tiles.push_back(moved);
        }
    }
    const picture p = of_sets(4, tiles);
    const auto r = pindrel({"--cgb", write_png("gadget.png", p.width, p.height, p.rgba, 4)});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const source s = read_source(r.out);
    EXPECT_EQ(s.palettes.at("gadget_palettes").size(), 8u * 4);
    expect_drawn(p, s.palettes.at("gadget_palettes"), s.arrays.at("gadget_tiles"), false,
                 [&](int cx, int cy) {
                     const auto t = static_cast<std::size_t>(cy * 4 + cx);
                     return std::pair{t, int{s.arrays.at("gadget_attributes").at(t)}};
                 });
}

TEST_F(Cgb, RefusedTilesAndPalettes) {
    // Nine palettes' worth of colours, four a tile, none shared: exactly 9.
    std::vector<std::vector<int>> nine;
    for (int t = 0; t < 9; ++t) {
        nine.push_back({4 * t % 32, (4 * t + 1) % 32, (4 * t + 2) % 32, (4 * t + 3) % 32});
    }
    nine[8] = {1, 5, 9, 13}; // still apart from every other tile's set, 9 in all
    const picture nine_picture = of_sets(9, nine);
    const picture crowded = of_sets(2, {{1, 2}, {1, 2, 3, 4, 5}});
    const picture three_opaque = of_sets(2, {{1, 2, 3, 4}, {1}});
    // 4096 tiles, each its own pair of colours of 64 levels of red and green: far too many.
    picture photo{512, 512, bytes(512 * 512 * 4, 255)};
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            auto* px = &photo.rgba[static_cast<std::size_t>(4 * (y * 512 + x))];
            const int t = y / 8 * 64 + x / 8;
            px[0] = static_cast<std::uint8_t>((t % 32) << 3);
            px[1] = static_cast<std::uint8_t>(((t / 32 + (x + y) % 2) % 32) << 3);
            px[2] = static_cast<std::uint8_t>((t / 1024) << 3);
        }
    }
    const struct {
        std::string file;
        const picture* image;
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {"crowded.png", &crowded, {},
         "(;^_^) Oopsie! The tile at 8,0 has 5 colors; a Game Boy Color palette holds 4.\n"},
        {"opaque.png", &three_opaque, {"--transparent"},
         "(;^_^) Oopsie! The tile at 0,0 has 4 opaque colors; a Game Boy Color palette holds 3 "
         "besides see-through color 0.\n"},
        {"nine.png", &nine_picture, {},
         "(;^_^) Oopsie! The image needs 9 palettes; a Game Boy Color has 8.\n"},
        {"photo.png", &photo, {"--map"},
         "(;^_^) Oopsie! The image needs at least 1024 palettes; a Game Boy Color has 8.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto args = c.options;
        args.insert(args.begin(), "--cgb");
        args.push_back(write_png(c.file, c.image->width, c.image->height, c.image->rgba, 4));
        expect_failure(pindrel(args), c.message);
    }
    // Eight of those nine tiles fit.
    nine.pop_back();
    const picture eight = of_sets(8, nine);
    EXPECT_EQ(pindrel({"--cgb", write_png("eight.png", 64, 8, eight.rgba, 4)}).exit_status, 0);
}

TEST_F(Cgb, Misuse) {
    const picture p = of_sets(1, {{1, 2}});
    const std::string png = write_png("art.png", 8, 8, p.rgba, 4);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--cgb", "--greys=0,255", png}, "(;^_^) Oopsie! The options --cgb and --greys do not go together.\n"},
        {{"--cgb", "--1bpp", png}, "(;^_^) Oopsie! The options --cgb and --1bpp do not go together.\n"},
        {{"--cgb=yes", png}, "(;^_^) Oopsie! The option --cgb takes no value.\n"},
        {{"--palettes-file=p.pal", png}, "(;^_^) Oopsie! The option --palettes-file needs --cgb.\n"},
        {{"--map", "--attributes-file=a.atr", png}, "(;^_^) Oopsie! The option --attributes-file needs --cgb.\n"},
        {{"--map", "--flips", png}, "(;^_^) Oopsie! The option --flips needs --metasprites, or --cgb with --map.\n"},
        {{"--cgb", "--flips", png}, "(;^_^) Oopsie! The option --flips needs --metasprites, or --cgb with --map.\n"},
        {{"--cgb", "--map=x_palettes", png, "x_tiles"}, "(;^_^) Oopsie! Two of the arrays would be named \"x_palettes\".\n"},
        {{"--cgb", png, "RGB8"}, "(;^_^) Oopsie! The name \"RGB8\" is one that <gb/cgb.h> declares, which a Game Boy Color source includes.\n"},
        {{"--cgb", "--map", "--palettes-file=p", "--attributes-file=p", png},
         "(;^_^) Oopsie! The options --attributes-file and --palettes-file name the same file, p.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        expect_misuse(pindrel(c.args), c.message);
    }
    EXPECT_EQ(pindrel({png, "RGB8"}).exit_status, 0) << "a name of <gb/cgb.h> is free without --cgb";
}

// The raw forms: the attributes' bytes as the array's values; the palettes as the hardware reads
// them, two bytes a colour, little-endian.
TEST_F(Cgb, RawAttributesAndPalettes) {
    std::mt19937 random(13);
    const picture p = designed(4, 2, 3, random);
    const std::string png = write_png("raw.png", p.width, p.height, p.rgba, 4);
    const auto r = pindrel({"--cgb", "--map", "--attributes-file=" + path("raw.attr"),
                            "--palettes-file=" + path("raw.pal"), "--tiles-file=" + path("raw.2bpp"), png});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "") << "only raw files asked for";
    const source s = read_source(pindrel({"--cgb", "--map", png}).out);
    const auto text = [](const bytes& b) { return std::string(b.begin(), b.end()); };
    EXPECT_EQ(read(path("raw.attr")), text(s.arrays.at("raw_map_attributes")));
    EXPECT_EQ(read(path("raw.2bpp")), text(s.arrays.at("raw_tiles")));
    std::string palettes;
    for (const colour15 c : s.palettes.at("raw_palettes")) {
        palettes += static_cast<char>(c & 0xFF);
        palettes += static_cast<char>(c >> 8);
    }
    EXPECT_EQ(read(path("raw.pal")), palettes);
}

// See-through sprites in colour: a sheet's frames drawn back from their items, each sprite
// through the palette its properties name (colour 0 not drawn).
TEST_F(Cgb, SpriteSheetsCarryTheirPalettesInTheirItems) {
    std::mt19937 random(17);
    picture sheet = designed(4, 4, 3, random, false);
    for (int y = 0; y < sheet.height; ++y) { // see-through corners in each frame
        for (int x = 0; x < sheet.width; ++x) {
            if ((x % 16 < 3 && y % 16 < 3) || (x / 8 + y / 8) % 5 == 4) {
                sheet.rgba[static_cast<std::size_t>(4 * (y * sheet.width + x) + 3)] = 0;
            }
        }
    }
    // Three opaque colours a tile at most: the fourth made the first where see-through leaves room.
    for (int t = 0; t < 16; ++t) {
        std::vector<colour15> seen;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int px = t % 4 * 8 + x;
                const int py = t / 4 * 8 + y;
                if (sheet.alpha(px, py) == 0) {
                    continue;
                }
                auto* rgb = &sheet.rgba[static_cast<std::size_t>(4 * (py * sheet.width + px))];
                const colour15 c = colour_of(rgb);
                if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
                    if (seen.size() == 3) {
                        // Made one seen before: its first.
                        const int fx = t % 4 * 8, fy = t / 4 * 8;
                        for (int yy = 0; yy < 8; ++yy) {
                            for (int xx = 0; xx < 8; ++xx) {
                                auto* other = &sheet.rgba[static_cast<std::size_t>(4 * ((fy + yy) * sheet.width + fx + xx))];
                                if (other[3] != 0 && colour_of(other) == seen[0]) {
                                    std::copy_n(other, 3, rgb);
                                    yy = 8;
                                    break;
                                }
                            }
                        }
                        continue;
                    }
                    seen.push_back(c);
                }
            }
        }
    }
    const auto r = pindrel({"--cgb", "--transparent", "--metasprites=16x16", "--pivot=0,0", "--flips",
                            write_png("sheet.png", 32, 32, sheet.rgba, 4), "hero"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const source s = read_source(r.out);
    EXPECT_EQ(s.includes, (std::vector<std::string>{"gb/cgb.h", "gb/metasprites.h"}));
    const bytes& tiles = s.arrays.at("hero");
    const auto& colours = s.palettes.at("hero_palettes");
    EXPECT_EQ(s.arrays.count("hero_attributes"), 0u) << "a sheet's items carry their palettes";
    // Each frame's items: dy, dx, tile, props, the first from the pivot (0,0), each from the last.
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const std::string head = "const metasprite_t hero_metasprite" + std::to_string(frame) + "[] = {\n";
        const auto at = r.out.find(head);
        ASSERT_NE(at, std::string::npos);
        const auto end = r.out.find("METASPR_TERM", at);
        std::vector<int> drawn(256, -1); // colour, or -1 where no sprite draws
        int x = 0, y = 0;
        for (auto item = r.out.find("METASPR_ITEM(", at); item < end; item = r.out.find("METASPR_ITEM(", item + 1)) {
            int dy = 0, dx = 0, tile = 0;
            unsigned props = 0;
            ASSERT_EQ(std::sscanf(r.out.c_str() + item, "METASPR_ITEM(%d, %d, %d, 0x%x)", &dy, &dx, &tile, &props), 4);
            y += dy;
            x += dx;
            for (int py = 0; py < 8; ++py) {
                for (int px = 0; px < 8; ++px) {
                    const int number = pixel_of(tiles, static_cast<std::size_t>(tile), px, py, static_cast<int>(props & 0x60));
                    if (number != 0) {
                        drawn[static_cast<std::size_t>((y + py) * 16 + x + px)] =
                            static_cast<int>(colours.at(4 * (props & 7) + static_cast<unsigned>(number)));
                    }
                }
            }
        }
        for (int py = 0; py < 16; ++py) {
            for (int px = 0; px < 16; ++px) {
                const int sx = frame % 2 * 16 + px;
                const int sy = frame / 2 * 16 + py;
                const int expected = sheet.alpha(sx, sy) == 0 ? -1 : static_cast<int>(sheet.colour(sx, sy));
                EXPECT_EQ(drawn[static_cast<std::size_t>(py * 16 + px)], expected) << px << "," << py;
            }
        }
    }
}

// Screens sharing a tileset in colour: the set's palettes and tiles first, kept; the screen's
// tiles use them where they fit.
TEST_F(Cgb, ScreensSharingATileset) {
    std::mt19937 random(19);
    const picture set = designed(4, 1, 2, random, false);
    picture screen = designed(4, 2, 2, random, false);
    // The screen's first row: the set's tiles again.
    for (int y = 0; y < 8; ++y) {
        std::copy_n(set.rgba.begin() + y * 32 * 4, 32 * 4, screen.rgba.begin() + y * 32 * 4);
    }
    // (Not set.png: GBDK's set_tiles is a function, which a colour source's name may not be.)
    const std::string set_png = write_png("font.png", 32, 8, set.rgba, 4);
    const auto own = read_source(pindrel({"--cgb", "--map", set_png}).out);
    const auto r = pindrel({"--cgb", "--map", "--first-tile=10", "--tileset=" + set_png,
                            write_png("screen.png", 32, 16, screen.rgba, 4)});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const source s = read_source(r.out);
    const auto& colours = s.palettes.at("screen_palettes");
    const auto& set_colours = own.palettes.at("font_palettes");
    ASSERT_GE(colours.size(), set_colours.size());
    EXPECT_TRUE(std::equal(set_colours.begin(), set_colours.end(), colours.begin())) << "the set's palettes first";
    // The tiles drawn: the set's, numbered from 10, then the screen's own.
    bytes all = own.arrays.at("font_tiles");
    const bytes& mine = s.arrays.at("screen_tiles");
    all.insert(all.end(), mine.begin(), mine.end());
    expect_drawn(screen, colours, all, false,
                 drawn_map{s.arrays.at("screen_map"), s.arrays.at("screen_map_attributes"), 4, 10});
    EXPECT_EQ(mine.size(), 4u * 16) << "the first row is the set's";
}

} // namespace
