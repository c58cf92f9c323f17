// Sprite sheets made metasprite tables (--metasprites), on the built tool (native, Windows or
// npm). The tables are read back from the C text and each frame drawn again from them as
// move_metasprite_ex() places its hardware sprites: adding up the items' offsets from the pivot,
// each sprite's tile mirrored as its flip bits say, colour 0 left undrawn. The drawing must be
// the frame, pixel by pixel; the tiles array must be a literal model's: each distinct tile (or
// mirror class, with --flips) once, in order of first appearance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/model.h"

namespace {

using namespace cli;

class Metasprites : public temp_dir_test {};

// A picture of colour numbers, row by row.
struct picture {
    int width = 0;
    int height = 0;
    bytes colour;

    std::uint8_t at(int x, int y) const { return colour[static_cast<std::size_t>(y * width + x)]; }
    picture crop(int x0, int y0, int w, int h) const {
        picture p{w, h, {}};
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                p.colour.push_back(at(x0 + x, y0 + y));
            }
        }
        return p;
    }
    picture mirrored(bool left_right, bool top_bottom) const {
        picture p{width, height, {}};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                p.colour.push_back(
                    at(left_right ? width - 1 - x : x, top_bottom ? height - 1 - y : y));
            }
        }
        return p;
    }
    bool empty() const {
        return std::all_of(colour.begin(), colour.end(), [](std::uint8_t c) { return c == 0; });
    }
};

// The tables as the C text gives them.
struct item {
    int dy, dx, tile, props;
};
struct tables {
    bytes tiles;
    std::vector<std::vector<item>> frames;
};

// The text's lines, without their ends.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        lines.push_back(text.substr(at, stop - at));
        at = stop + 1;
    }
    return lines;
}

// One METASPR_ITEM line read back; the line must be exactly as written from its values.
bool read_item(const std::string& line, item& out) {
    char hex[3] = {};
    if (std::sscanf(line.c_str(), "\tMETASPR_ITEM(%d, %d, %d, 0x%2[0-9A-F]),", &out.dy, &out.dx,
                    &out.tile, hex) != 4) {
        return false;
    }
    out.props = std::stoi(hex, nullptr, 16);
    char again[64];
    std::snprintf(again, sizeof again, "\tMETASPR_ITEM(%d, %d, %d, 0x%s),", out.dy, out.dx,
                  out.tile, hex);
    return line == again;
}

// Read line by line (a regular expression over a large text recurses too deep for the
// sanitised build's stack).
tables read_tables(const std::string& text, const std::string& name, const std::string& base) {
    tables t;
    EXPECT_EQ(text.rfind("#include <gb/metasprites.h>\n", 0), 0u) << text;
    const std::string array_start = "const unsigned char " + name + "[] = {";
    if (const std::size_t from = text.find(array_start); from != std::string::npos) {
        const std::size_t to = text.find("};", from);
        EXPECT_NE(to, std::string::npos) << text;
        const std::string values =
            text.substr(from + array_start.size(), to - from - array_start.size());
        for (std::size_t at = values.find("0x"); at != std::string::npos;
             at = values.find("0x", at + 2)) {
            t.tiles.push_back(
                static_cast<std::uint8_t>(std::stoi(values.substr(at + 2, 2), nullptr, 16)));
        }
    }
    const std::vector<std::string> lines = lines_of(text);
    std::string list;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string start = "const metasprite_t " + base + "_metasprite" +
                                  std::to_string(t.frames.size()) + "[] = {";
        if (lines[i] != start) {
            EXPECT_EQ(lines[i].find("const metasprite_t " + base + "_metasprite"),
                      std::string::npos)
                << "the tables out of order: " << lines[i];
            continue;
        }
        auto& frame = t.frames.emplace_back();
        item one{};
        for (++i; i < lines.size() && read_item(lines[i], one); ++i) {
            frame.push_back(one);
        }
        EXPECT_TRUE(i + 1 < lines.size() && lines[i] == "\tMETASPR_TERM" && lines[i + 1] == "};")
            << "frame " << t.frames.size() - 1 << " is not ended as written";
        list += "\t" + base + "_metasprite" + std::to_string(t.frames.size() - 1) + ",\n";
    }
    if (!list.empty()) {
        list.erase(list.size() - 2, 1); // no comma after the last
    }
    const std::string frames_table = "const metasprite_t* const " + base + "_metasprites[" +
                                     std::to_string(t.frames.size()) + "] = {\n" + list + "};\n";
    EXPECT_TRUE(text.ends_with(frames_table)) << text;
    return t;
}

struct layout {
    int width, height, pivot_x, pivot_y;
    bool tall = false;    // --sprites=8x16
    bool one_bit = false; // --1bpp
};

// Tile `number`'s pixel (x, y), from the array's bytes.
int pixel_of(const bytes& tiles, int number, int x, int y, bool one_bit) {
    const std::size_t size = one_bit ? 8 : 16;
    const std::size_t row =
        static_cast<std::size_t>(number) * size + static_cast<std::size_t>(y) * (one_bit ? 1 : 2);
    if (row + (one_bit ? 0 : 1) >= tiles.size()) {
        ADD_FAILURE() << "tile " << number << " is not in the array";
        return 0;
    }
    const int bit = 7 - x;
    const int low = (tiles[row] >> bit) & 1;
    return one_bit ? low : low | ((tiles[row + 1] >> bit) & 1) << 1;
}

// A frame drawn from its items, as the hardware draws the sprites: from the pivot, each item's
// offset added to the last; a sprite 8x8 (8x16: its tile and the next, from an even number),
// mirrored as its flip bits say; colour 0 not drawn. Every drawn pixel must be in the frame.
picture draw(const tables& t, std::size_t frame, const layout& l) {
    picture p{l.width, l.height, bytes(static_cast<std::size_t>(l.width * l.height), 0)};
    int x = l.pivot_x;
    int y = l.pivot_y;
    const int high = l.tall ? 16 : 8;
    int last_place = -1;
    for (const item& i : t.frames[frame]) {
        x += i.dx;
        y += i.dy;
        // Reading order: each sprite after the one before.
        EXPECT_GT(y * l.width + x, last_place) << "frame " << frame;
        last_place = y * l.width + x;
        EXPECT_EQ(i.props & ~0x60, 0) << "props beyond the flip bits";
        EXPECT_FALSE(l.tall && i.tile % 2 != 0) << "an 8x16 sprite's tile is even";
        const bool flip_x = i.props & 0x20;
        const bool flip_y = i.props & 0x40;
        for (int r = 0; r < high; ++r) {
            for (int c = 0; c < 8; ++c) {
                const int from_r = flip_y ? high - 1 - r : r;
                const int from_c = flip_x ? 7 - c : c;
                const int colour =
                    pixel_of(t.tiles, i.tile + from_r / 8, from_c, from_r % 8, l.one_bit);
                if (colour == 0) {
                    continue;
                }
                if (x + c < 0 || x + c >= l.width || y + r < 0 || y + r >= l.height) {
                    ADD_FAILURE() << "frame " << frame << " drawn outside itself";
                    return p;
                }
                p.colour[static_cast<std::size_t>((y + r) * l.width + x + c)] =
                    static_cast<std::uint8_t>(colour);
            }
        }
    }
    return p;
}

// The tiles array the model expects: frames in reading order, each one's 8x8 tiles (8x16: pairs)
// in reading order, those entirely of colour 0 left out, each distinct one once; with flips, a
// mirror of one before counts as that one.
bytes model_tiles(const picture& sheet, const layout& l, bool flips) {
    const int high = l.tall ? 16 : 8;
    std::vector<bytes> seen;
    std::vector<model::tile> tiles;
    for (int fy = 0; fy < sheet.height; fy += l.height) {
        for (int fx = 0; fx < sheet.width; fx += l.width) {
            for (int y = 0; y < l.height; y += high) {
                for (int x = 0; x < l.width; x += 8) {
                    const picture unit = sheet.crop(fx + x, fy + y, 8, high);
                    if (unit.empty()) {
                        continue;
                    }
                    bytes key = unit.colour;
                    if (flips) {
                        for (const auto& other :
                             {unit.mirrored(true, false).colour, unit.mirrored(false, true).colour,
                              unit.mirrored(true, true).colour}) {
                            key = std::min(key, other);
                        }
                    }
                    if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
                        seen.push_back(key);
                        for (const auto& tile : model::tiles_of_colours(unit.colour, 8, high)) {
                            tiles.push_back(tile);
                        }
                    }
                }
            }
        }
    }
    return model::joined(l.one_bit ? model::one_bit(tiles) : tiles);
}

// The sheet converted under `options` draws back, frame by frame, and its tiles are the
// model's; returns the tables.
tables expect_drawn_back(const process_result& r, const picture& sheet, const layout& l, bool flips,
                         const std::string& name, const std::string& base) {
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
    const tables t = read_tables(r.out, name, base);
    EXPECT_EQ(t.tiles, model_tiles(sheet, l, flips));
    const std::size_t frames =
        static_cast<std::size_t>((sheet.width / l.width) * (sheet.height / l.height));
    EXPECT_EQ(t.frames.size(), frames);
    for (std::size_t k = 0; k < std::min(frames, t.frames.size()); ++k) {
        const int fx = static_cast<int>(k) % (sheet.width / l.width) * l.width;
        const int fy = static_cast<int>(k) / (sheet.width / l.width) * l.height;
        EXPECT_EQ(draw(t, k, l).colour, sheet.crop(fx, fy, l.width, l.height).colour)
            << "frame " << k;
    }
    return t;
}

constexpr std::uint8_t shade[] = {255, 170, 85, 0}; // colour n's grey: the brightest is 0

bytes greys_of(const picture& p) {
    bytes grey;
    for (auto c : p.colour) {
        grey.push_back(shade[c]);
    }
    return grey;
}

// A random sheet of frames, built from a few units (8x8, or 8x16 when tall) placed again and
// again, mirrored at random, with empty cells between; the colours drawn from `colours` (one of
// each appears somewhere, so that the greys rank as the colour numbers).
picture random_sheet(std::mt19937& random, int across, int down, const layout& l, int colours) {
    const int high = l.tall ? 16 : 8;
    std::vector<picture> units;
    for (int u = 0; u < 5; ++u) {
        picture unit{8, high, {}};
        for (int p = 0; p < 8 * high; ++p) {
            unit.colour.push_back(static_cast<std::uint8_t>(random() % colours));
        }
        unit.colour[0] = static_cast<std::uint8_t>(1 + u % (colours - 1)); // never empty
        units.push_back(unit);
    }
    picture sheet{across * l.width, down * l.height,
                  bytes(static_cast<std::size_t>(across * l.width * down * l.height), 0)};
    for (int y = 0; y < sheet.height; y += high) {
        for (int x = 0; x < sheet.width; x += 8) {
            if (random() % 4 == 0) {
                continue; // left empty
            }
            const picture unit =
                units[random() % units.size()].mirrored(random() % 2 == 0, random() % 2 == 0);
            for (int r = 0; r < high; ++r) {
                for (int c = 0; c < 8; ++c) {
                    sheet.colour[static_cast<std::size_t>((y + r) * sheet.width + x + c)] =
                        unit.at(c, r);
                }
            }
        }
    }
    for (int c = 0; c < colours; ++c) { // every colour somewhere
        sheet.colour[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    }
    return sheet;
}

// A 32x32 character: a round head in four colours on colour 0, lopsided so that no tile is
// its own mirror.
picture character() {
    picture p{32, 32, {}};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 13;
            const int dy = y - 15;
            const int r2 = dx * dx + dy * dy;
            p.colour.push_back(r2 > 150 ? 0 : r2 > 110 ? 3 : (x + 2 * y) % 7 == 0 ? 1 : 2);
        }
    }
    return p;
}

// Frames side by side.
picture beside(const std::vector<picture>& frames) {
    picture p{0, frames[0].height, {}};
    for (const auto& f : frames) {
        p.width += f.width;
    }
    for (int y = 0; y < p.height; ++y) {
        for (const auto& f : frames) {
            for (int x = 0; x < f.width; ++x) {
                p.colour.push_back(f.at(x, y));
            }
        }
    }
    return p;
}

TEST_F(Metasprites, AMirroredFrameNeedsNoTilesOfItsOwn) {
    const picture hero = character();
    const picture sheet = beside({hero, hero.mirrored(true, false)});
    const std::string png = write_png("hero.png", 64, 32, greys_of(sheet));
    const layout l{32, 32, 16, 16};
    const tables flipped = expect_drawn_back(pindrel({"--metasprites=32x32", "--flips", png}),
                                             sheet, l, true, "hero_tiles", "hero");
    // The first frame's tiles alone, all the second frame's sprites flipped left to right.
    bytes first_frame_tiles;
    for (const auto& tile : model::tiles_of_colours(hero.colour, 32, 32)) {
        if (std::any_of(tile.begin(), tile.end(), [](std::uint8_t b) { return b != 0; })) {
            first_frame_tiles.insert(first_frame_tiles.end(), tile.begin(), tile.end());
        }
    }
    EXPECT_EQ(flipped.tiles, first_frame_tiles);
    ASSERT_EQ(flipped.frames.size(), 2u);
    for (const item& i : flipped.frames[1]) {
        EXPECT_EQ(i.props, 0x20);
    }
    // Without --flips, the mirrored tiles are tiles of their own.
    const tables plain = expect_drawn_back(pindrel({"--metasprites=32x32", png}), sheet, l, false,
                                           "hero_tiles", "hero");
    EXPECT_EQ(plain.tiles.size(), 2 * first_frame_tiles.size());
    // Upside down, and both ways.
    const picture four = beside({hero, hero.mirrored(false, true), hero.mirrored(true, true)});
    const std::string four_png = write_png("four.png", 96, 32, greys_of(four));
    const tables turned =
        expect_drawn_back(pindrel({"--metasprites=32x32", "--flips", four_png, "hero"}), four, l,
                          true, "hero", "hero");
    EXPECT_EQ(turned.tiles, first_frame_tiles);
}

TEST_F(Metasprites, TheTextOfASmallSheet) {
    // Two 16x8 frames: a tile and an empty one, then the empty one and the tile mirrored.
    picture tile{8, 8, {}};
    for (int p = 0; p < 64; ++p) {
        tile.colour.push_back(static_cast<std::uint8_t>(p < 8 ? 3 : p % 9 == 0 ? 1 : 0));
    }
    const picture blank{8, 8, bytes(64, 0)};
    picture sheet = beside({tile, blank, blank, tile.mirrored(true, false)});
    sheet.colour[2 * 32 + 5] = 2; // every grey present: the ranks are the colour numbers
    const std::string png = write_png("duck.png", 32, 8, greys_of(sheet));
    const picture first = sheet.crop(0, 0, 8, 8);
    const picture last = sheet.crop(24, 0, 8, 8);
    // The first tile holds a 2 the mirrored one has not: two tiles, the second drawn plain.
    ASSERT_NE(first.mirrored(true, false).colour, last.colour);
    const auto r = pindrel({"--metasprites=16x8", "--pivot=0,8", "--flips", png, "duck_tiles"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "#include <gb/metasprites.h>\n" +
                  model::c_array("duck_tiles",
                                 model::joined({model::tiles_of_colours(first.colour, 8, 8)[0],
                                                model::tiles_of_colours(last.colour, 8, 8)[0]})) +
                  "const metasprite_t duck_metasprite0[] = {\n"
                  "\tMETASPR_ITEM(-8, 0, 0, 0x00),\n"
                  "\tMETASPR_TERM\n"
                  "};\n"
                  "const metasprite_t duck_metasprite1[] = {\n"
                  "\tMETASPR_ITEM(-8, 8, 1, 0x00),\n"
                  "\tMETASPR_TERM\n"
                  "};\n"
                  "const metasprite_t* const duck_metasprites[2] = {\n"
                  "\tduck_metasprite0,\n"
                  "\tduck_metasprite1\n"
                  "};\n");
}

TEST_F(Metasprites, RandomSheetsInEveryForm) {
    std::mt19937 random(20261216);
    const struct {
        layout l;
        std::vector<std::string> options;
        int colours;
    } forms[] = {
        {{16, 16, 8, 8}, {}, 4},
        {{24, 16, 0, 0}, {"--pivot=0,0"}, 4},
        {{24, 16, 24, 16}, {"--pivot=24,16"}, 4},
        {{8, 8, 3, 5}, {"--pivot=3,5"}, 4},
        {{40, 32, 20, 16, true}, {"--sprites=8x16"}, 4},
        {{16, 32, 8, 16, false, true}, {"--1bpp"}, 2},
        {{16, 32, 1, 30, true, true}, {"--1bpp", "--sprites=8x16", "--pivot=1,30"}, 2},
        {{128, 16, 64, 8}, {}, 3},
    };
    for (const auto& form : forms) {
        for (const bool flips : {false, true}) {
            const picture sheet = random_sheet(random, 3, 2, form.l, form.colours);
            const bytes grey = [&] {
                bytes g;
                for (auto c : sheet.colour) {
                    g.push_back(form.colours == 2 ? (c ? 0 : 255) : shade[c]);
                }
                return g;
            }();
            const std::string png = write_png("sheet.png", sheet.width, sheet.height, grey);
            std::vector<std::string> args = {"--metasprites=" + std::to_string(form.l.width) + "x" +
                                             std::to_string(form.l.height)};
            args.insert(args.end(), form.options.begin(), form.options.end());
            if (flips) {
                args.push_back("--flips");
            }
            args.insert(args.end(), {png, "walk_tiles"});
            SCOPED_TRACE(testing::PrintToString(args));
            expect_drawn_back(pindrel(args), sheet, form.l, flips, "walk_tiles", "walk");
        }
    }
}

TEST_F(Metasprites, SeeThroughAndPinnedShades) {
    // Colour 0 see-through (its hidden grey anything), three opaque greys.
    std::mt19937 random(7);
    const layout l{16, 16, 8, 8};
    const picture sheet = random_sheet(random, 4, 1, l, 4);
    bytes rgba;
    constexpr std::uint8_t opaque[] = {0, 230, 120, 10};
    for (auto c : sheet.colour) {
        const std::uint8_t g = c == 0 ? static_cast<std::uint8_t>(random() % 256) : opaque[c];
        rgba.insert(rgba.end(), {g, g, g, static_cast<std::uint8_t>(c == 0 ? 0 : 255)});
    }
    const std::string png = write_png("ghost.png", 64, 16, rgba, 4);
    expect_drawn_back(pindrel({"--metasprites=16x16", "--transparent", "--flips", png}), sheet, l,
                      true, "ghost_tiles", "ghost");
    // The greys pinned in another order: colour n is the n-th listed from 1.
    picture pinned = sheet;
    for (auto& c : pinned.colour) {
        c = static_cast<std::uint8_t>(c == 0 ? 0 : c == 1 ? 3 : c == 2 ? 1 : 2);
    }
    expect_drawn_back(pindrel({"--metasprites=16x16", "--transparent", "--greys=120,10,230", png}),
                      pinned, l, false, "ghost_tiles", "ghost");
}

TEST_F(Metasprites, EmptyFramesAndAnEmptySheet) {
    picture sheet{32, 16, bytes(32 * 16, 0)};
    const std::string empty = write_png("empty.png", 32, 16, greys_of(sheet));
    const auto r = pindrel({"--metasprites=16x16", empty, "ghost"});
    EXPECT_EQ(r.exit_status, 0);
    // No tiles array (C has no empty array), each table its end alone.
    EXPECT_EQ(r.out, "#include <gb/metasprites.h>\n"
                     "const metasprite_t ghost_metasprite0[] = {\n\tMETASPR_TERM\n};\n"
                     "const metasprite_t ghost_metasprite1[] = {\n\tMETASPR_TERM\n};\n"
                     "const metasprite_t* const ghost_metasprites[2] = {\n"
                     "\tghost_metasprite0,\n\tghost_metasprite1\n};\n");
    // One frame drawn, the other empty.
    for (int y = 0; y < 16; ++y) {
        sheet.colour[static_cast<std::size_t>(y * 32 + 20)] = static_cast<std::uint8_t>(y % 4);
    }
    const std::string half = write_png("half.png", 32, 16, greys_of(sheet));
    const tables t = expect_drawn_back(pindrel({"--metasprites=16x16", half, "ghost"}), sheet,
                                       {16, 16, 8, 8}, false, "ghost", "ghost");
    EXPECT_TRUE(t.frames.at(0).empty());
}

TEST_F(Metasprites, TheHeader) {
    const picture hero = character();
    const picture sheet = beside({hero, hero.mirrored(true, false), hero});
    const std::string png = write_png("hero.png", 96, 32, greys_of(sheet));
    const auto r = pindrel({"--metasprites=32x32", "--flips", "--output=" + path("hero.c"),
                            "--header=" + path("hero.h"), png});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string source = read(path("hero.c"));
    const tables t =
        expect_drawn_back({source, "", 0}, sheet, {32, 32, 16, 16}, true, "hero_tiles", "hero");
    const auto items = [&](std::size_t k) { return std::to_string(t.frames.at(k).size() + 1); };
    EXPECT_EQ(read(path("hero.h")),
              "#ifndef PINDREL_HERO_TILES_H\n#define PINDREL_HERO_TILES_H\n\n#include <gb/metasprites.h>\n\n"
              "#define HERO_TILES_COUNT " +
                  std::to_string(t.tiles.size() / 16) +
                  "\n"
                  "#define HERO_METASPRITES_COUNT 3\n"
                  "#define HERO_FRAME_WIDTH 32\n"
                  "#define HERO_FRAME_HEIGHT 32\n"
                  "#define HERO_PIVOT_X 16\n"
                  "#define HERO_PIVOT_Y 16\n"
                  "#define HERO_TILE_HEIGHT 8\n\n"
                  "extern const unsigned char hero_tiles[" +
                  std::to_string(t.tiles.size()) +
                  "];\n"
                  "extern const metasprite_t hero_metasprite0[" +
                  items(0) +
                  "];\n"
                  "extern const metasprite_t hero_metasprite1[" +
                  items(1) +
                  "];\n"
                  "extern const metasprite_t hero_metasprite2[" +
                  items(2) +
                  "];\n"
                  "extern const metasprite_t* const hero_metasprites[3];\n\n#endif\n");
    // The sheet's facts as the options give them: a pivot of its own, 8x16 sprites; named from
    // BASE, the name without its final "_tiles".
    const auto tall = pindrel({"--metasprites=32x32", "--sprites=8x16", "--pivot=5,31",
                               "--header=" + path("walk.h"), png, "walk"});
    EXPECT_EQ(tall.exit_status, 0) << tall.err;
    const std::string header = read(path("walk.h"));
    EXPECT_NE(header.find("#define WALK_METASPRITES_COUNT 3\n#define WALK_FRAME_WIDTH 32\n"
                          "#define WALK_FRAME_HEIGHT 32\n#define WALK_PIVOT_X 5\n"
                          "#define WALK_PIVOT_Y 31\n#define WALK_TILE_HEIGHT 16\n"),
              std::string::npos)
        << header;
}

TEST_F(Metasprites, Refusals) {
    // 33 tiles of 8x8 frames, each distinct from its bits, then beyond 256.
    const auto numbered = [](int count) {
        picture p{8 * count, 8, bytes(static_cast<std::size_t>(64 * count), 0)};
        for (int t = 0; t < count; ++t) {
            for (int bit = 0; bit < 10; ++bit) {
                p.colour[static_cast<std::size_t>(bit / 8 * p.width + 8 * t + bit % 8)] =
                    static_cast<std::uint8_t>((t + 1) >> bit & 1 ? 3 : 1);
            }
        }
        p.colour[1] = 2;
        return p;
    };
    const picture many = numbered(257);
    const std::string many_png = write_png("many.png", many.width, 8, greys_of(many));
    const picture enough = numbered(256);
    const std::string enough_png = write_png("enough.png", enough.width, 8, greys_of(enough));
    // 260 tiles, then the first 40 of them mirrored: 300 tiles, or 260 with flips.
    const picture mirrored = [&] {
        const picture tiles = numbered(260);
        std::vector<picture> cells;
        for (int t = 0; t < 300; ++t) {
            const picture tile = tiles.crop(8 * (t % 260), 0, 8, 8);
            cells.push_back(t < 260 ? tile : tile.mirrored(t % 2 == 0, t % 3 == 0 || t % 2 == 1));
        }
        return beside(cells);
    }();
    const std::string mirrored_png =
        write_png("mirrored.png", mirrored.width, 8, greys_of(mirrored));
    // Two sprites 128 pixels apart, and 127.
    picture wide{256, 8, bytes(256 * 8, 0)};
    wide.colour[0] = 1;
    wide.colour[128] = 2;
    wide.colour[129] = 3;
    const std::string wide_png = write_png("wide.png", 256, 8, greys_of(wide));
    picture near = wide;
    near.colour[128] = near.colour[129] = 0;
    near.colour[127] = 2;
    near.colour[126] = 3;
    const std::string near_png = write_png("near.png", 256, 8, greys_of(near));
    const std::string sheet = write_png("sheet.png", 48, 32, pattern(48, 32));
    const struct {
        std::vector<std::string> args;
        std::string message; // empty: converted
    } cases[] = {
        {{"--metasprites=32x32", sheet},
         "(;^_^) Oopsie! The image of 48x32 pixels is not a whole number of 32x32 frames.\n"},
        {{"--metasprites=16x24", sheet},
         "(;^_^) Oopsie! The image of 48x32 pixels is not a whole number of 16x24 frames.\n"},
        {{"--metasprites=16x32", "--sprites=8x16", sheet}, ""},
        {{"--metasprites=8x8", many_png},
         "(;^_^) Oopsie! The sheet's sprites need 257 distinct tiles; sprite tiles number 256.\n"},
        {{"--metasprites=8x8", enough_png}, ""},
        {{"--metasprites=8x8", mirrored_png},
         "(;^_^) Oopsie! The sheet's sprites need 300 distinct tiles; sprite tiles number 256.\n"},
        {{"--metasprites=8x8", "--flips", mirrored_png},
         "(;^_^) Oopsie! The sheet's sprites need 260 distinct tiles; sprite tiles number 256.\n"},
        {{"--metasprites=8x16", "--sprites=8x16",
          write_png("tall.png", 8 * 129, 16,
                    [] {
                        bytes g(8 * 129 * 16, 255);
                        for (int t = 0; t < 129; ++t) {
                            for (int bit = 0; bit < 8; ++bit) {
                                g[static_cast<std::size_t>(bit * 8 * 129 + 8 * t)] =
                                    (t + 1) >> bit & 1 ? 0 : 100;
                            }
                        }
                        return g;
                    }())},
         "(;^_^) Oopsie! The sheet's sprites need 258 distinct tiles; sprite tiles number 256.\n"},
        {{"--metasprites=256x8", "--pivot=0,0", wide_png},
         "(;^_^) Oopsie! The sprites of frame 0 lie too far apart for a metasprite (offsets from "
         "-127 to 127).\n"},
        {{"--metasprites=256x8", "--pivot=0,0", near_png}, ""},
        {{"--metasprites=256x8", "--pivot=256,8", near_png},
         "(;^_^) Oopsie! The sprites of frame 0 lie too far apart for a metasprite (offsets from "
         "-127 to 127).\n"},
        // The first sprite 128 pixels left of the pivot, and 127: -128 ends a table.
        {{"--metasprites=256x8", "--pivot=128,0", near_png},
         "(;^_^) Oopsie! The sprites of frame 0 lie too far apart for a metasprite (offsets from "
         "-127 to 127).\n"},
        {{"--metasprites=256x8", "--pivot=127,0", near_png}, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.args));
        const auto r = pindrel(k.args);
        if (k.message.empty()) {
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.exit_status, 0);
        } else {
            expect_failure(r, k.message);
        }
    }
    // All 256 are written, the last numbered 255.
    const tables t = expect_drawn_back(pindrel({"--metasprites=8x8", enough_png}), enough,
                                       {8, 8, 4, 4}, false, "enough_tiles", "enough");
    EXPECT_EQ(t.frames.at(255).at(0).tile, 255);
}

TEST_F(Metasprites, MisuseIsToldWithStatus2) {
    const std::string png = write_png("a.png", 16, 16, pattern(16, 16));
    const std::string size =
        "(;^_^) Oopsie! The option %s takes a frame's width and height in pixels, WxH, each a "
        "multiple of 8 (the height of 16 with --sprites=8x16).\n";
    const auto frame = [&](const std::string& word) {
        return size.substr(0, size.find("%s")) + word + size.substr(size.find("%s") + 2);
    };
    const auto pivot = [](const std::string& word) {
        return "(;^_^) Oopsie! The option " + word +
               " takes a point of the frame, X,Y, in pixels from its top left.\n";
    };
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--metasprites", png}, "(;^_^) Oopsie! The option --metasprites needs a value.\n"},
        {{"--metasprites=0x8", png}, frame("--metasprites=0x8")},
        {{"--metasprites=12x8", png}, frame("--metasprites=12x8")},
        {{"--metasprites=8x7", png}, frame("--metasprites=8x7")},
        {{"--metasprites=8", png}, frame("--metasprites=8")},
        {{"--metasprites=8x", png}, frame("--metasprites=8x")},
        {{"--metasprites=x8", png}, frame("--metasprites=x8")},
        {{"--metasprites=8x8x8", png}, frame("--metasprites=8x8x8")},
        {{"--metasprites=-8x8", png}, frame("--metasprites=-8x8")},
        {{"--metasprites=8X8", png}, frame("--metasprites=8X8")},
        {{"--metasprites=999999x8", png}, frame("--metasprites=999999x8")},
        {{"--metasprites=16x8", "--sprites=8x16", png}, frame("--metasprites=16x8")},
        {{"--sprites=8x16", "--metasprites=16x24", png}, frame("--metasprites=16x24")},
        {{"--metasprites=16x16", "--pivot", png},
         "(;^_^) Oopsie! The option --pivot needs a value.\n"},
        {{"--metasprites=16x16", "--pivot=8", png}, pivot("--pivot=8")},
        {{"--metasprites=16x16", "--pivot=8,", png}, pivot("--pivot=8,")},
        {{"--metasprites=16x16", "--pivot=-1,0", png}, pivot("--pivot=-1,0")},
        {{"--metasprites=16x16", "--pivot=17,0", png}, pivot("--pivot=17,0")},
        {{"--metasprites=16x16", "--pivot=0,17", png}, pivot("--pivot=0,17")},
        {{"--pivot=0,17", "--metasprites=16x16", png}, pivot("--pivot=0,17")},
        {{"--metasprites=16x16", "--flips=1", png},
         "(;^_^) Oopsie! The option --flips takes no value.\n"},
        {{"--flips", png}, "(;^_^) Oopsie! The option --flips needs --metasprites, or --cgb with --map.\n"},
        {{"--pivot=1,1", png}, "(;^_^) Oopsie! The option --pivot needs --metasprites.\n"},
        {{"--metasprites=16x16", "--map", png},
         "(;^_^) Oopsie! The options --map and --metasprites do not go together.\n"},
        // The C includes <gb/metasprites.h>: its names are taken.
        {{"--metasprites=16x16", png, "metasprite_t"},
         "(;^_^) Oopsie! The name \"metasprite_t\" is one that <gb/metasprites.h> declares, "
         "which a sprite sheet's C includes.\n"},
        {{"--metasprites=16x16", png, "uint8_t"},
         "(;^_^) Oopsie! The name \"uint8_t\" is one that <gb/metasprites.h> declares, which a "
         "sprite sheet's C includes.\n"},
        {{"--metasprites=16x16", png, "INT_FAST16_MAX"},
         "(;^_^) Oopsie! The name \"INT_FAST16_MAX\" is one that <gb/metasprites.h> declares, "
         "which a sprite sheet's C includes.\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.args));
        const auto r = pindrel(k.args);
        expect_misuse(r, k.message);
    }
    // Those names are free without the header, and a frame as large as the sheet is one frame.
    EXPECT_EQ(pindrel({png, "metasprite_t"}).exit_status, 0);
    EXPECT_EQ(pindrel({"--metasprites=16x16", "--pivot=16,16", png, "uint8_tile"}).exit_status, 0);
}

} // namespace
