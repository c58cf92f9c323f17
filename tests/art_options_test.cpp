// The options for art as it is drawn, on the built tool (native, Windows or npm), held to the
// literal model: see-through sprites (--transparent), shades pinned to colour numbers
// (--greys), and screens that share a tileset (--tileset), alone and together, with their
// refusals and misuse.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/model.h"

namespace {

using namespace cli;

class ArtOptions : public temp_dir_test {};

// The colour numbers of a picture's pixels, as the options say they are: see-through pixels
// colour 0 and the opaque ones ranked from 1 (transparent); or each grey's place in a list
// (from 1 where see-through).
bytes colours(const bytes& grey, const bytes& alpha, bool transparent, const bytes& listed = {}) {
    bytes opaque;
    for (std::size_t p = 0; p < grey.size(); ++p) {
        if (alpha.empty() || alpha[p] != 0) {
            opaque.push_back(grey[p]);
        }
    }
    const bytes ranks = model::ranks(opaque);
    bytes out;
    std::size_t k = 0;
    const std::uint8_t first = transparent ? 1 : 0;
    for (std::size_t p = 0; p < grey.size(); ++p) {
        if (!alpha.empty() && alpha[p] == 0) {
            out.push_back(0);
            continue;
        }
        if (!listed.empty()) {
            const auto at = std::find(listed.begin(), listed.end(), grey[p]) - listed.begin();
            out.push_back(static_cast<std::uint8_t>(first + at));
        } else {
            out.push_back(static_cast<std::uint8_t>(first + ranks[k]));
        }
        ++k;
    }
    return out;
}

using model::tiles_of_colours;

// An RGBA sprite of 16 x 16: a see-through background, a black outline, a grey body and white
// eyes; `partial` makes one pixel half see-through.
struct sprite {
    bytes rgba;
    bytes grey;
    bytes alpha;
};
sprite make_sprite(bool partial = false) {
    sprite s;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int dx = x - 8;
            const int dy = y - 8;
            const int r2 = dx * dx + dy * dy;
            std::uint8_t g = 0;
            std::uint8_t a = 255;
            if (r2 > 42) {
                a = 0; // outside: see-through, its hidden colour black
            } else if (r2 > 30) {
                g = 0; // the outline
            } else if ((x == 6 || x == 10) && y == 6) {
                g = 255; // the eyes
            } else {
                g = 150; // the body
            }
            if (partial && x == 3 && y == 12) {
                a = 128;
            }
            s.rgba.insert(s.rgba.end(), {g, g, g, a});
            s.grey.push_back(g);
            s.alpha.push_back(a);
        }
    }
    return s;
}

std::string array(const std::string& name, const bytes& colour, int width, int height) {
    return model::c_array(name, model::joined(tiles_of_colours(colour, width, height)));
}

TEST_F(ArtOptions, SeeThroughSprites) {
    const sprite s = make_sprite();
    const std::string png = write_png("hero.png", 16, 16, s.rgba, 4);
    // See-through: the background colour 0, the eyes 1, the body 2, the outline 3.
    const bytes see_through = colours(s.grey, s.alpha, true);
    EXPECT_EQ(see_through[0], 0);
    EXPECT_EQ(see_through[6 * 16 + 6], 1);
    EXPECT_EQ(see_through[8 * 16 + 8], 2);
    EXPECT_EQ(see_through[8 * 16 + 2], 3);
    const auto r = pindrel({"--transparent", png, "hero"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, array("hero", see_through, 16, 16));
    // Without the option, the alpha is dropped: the background is black, as the outline.
    EXPECT_EQ(pindrel({png, "hero"}).out,
              model::c_array("hero", model::joined(model::tiles_of(s.grey, 16, 16))));
    // With 8x16 sprites' order and a header; and pinned: 255 is colour 1, 150 colour 3, 0
    // colour 2.
    EXPECT_EQ(pindrel({"--transparent", "--sprites=8x16", png, "hero"}).out,
              model::c_array("hero", model::joined(model::tall_sprites(
                                         tiles_of_colours(see_through, 16, 16), 16))));
    EXPECT_EQ(pindrel({"--transparent", "--greys=255,0,150", png, "hero"}).out,
              array("hero", colours(s.grey, s.alpha, true, {255, 0, 150}), 16, 16));
    // A grey picture has no see-through pixel: its greys count from 1, three at most.
    const bytes three = [] {
        bytes g = pattern(8, 8);
        for (auto& v : g) {
            v = v == 0 ? 85 : v;
        }
        return g;
    }();
    EXPECT_EQ(pindrel({"--transparent", write_png("grey.png", 8, 8, three), "g"}).out,
              array("g", colours(three, {}, true), 8, 8));
    // 1 bit a pixel: one opaque grey, colour 1 on see-through colour 0.
    bytes ring(16 * 16 * 4);
    for (std::size_t p = 0; p < 256; ++p) {
        const std::uint8_t a = s.alpha[p] == 0 || s.grey[p] != 0 ? 0 : 255;
        ring[4 * p + 3] = a;
    }
    const bytes ring_alpha = [&] {
        bytes a;
        for (std::size_t p = 0; p < 256; ++p) {
            a.push_back(ring[4 * p + 3]);
        }
        return a;
    }();
    const auto one_bit =
        pindrel({"--transparent", "--1bpp", write_png("ring.png", 16, 16, ring, 4), "ring"});
    EXPECT_EQ(one_bit.exit_status, 0) << one_bit.err;
    EXPECT_EQ(one_bit.out,
              model::c_array("ring", model::joined(model::one_bit(tiles_of_colours(
                                         colours(bytes(256, 0), ring_alpha, true), 16, 16)))));
}

TEST_F(ArtOptions, RefusedForWhatTheirOptionsAsk) {
    const std::string partial = write_png("partial.png", 16, 16, make_sprite(true).rgba, 4);
    const std::string sprite_png = write_png("sprite.png", 16, 16, make_sprite().rgba, 4);
    const std::string four = write_png("four.png", 8, 8, pattern(8, 8));
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--transparent", partial},
         "(;^_^) Oopsie! The pixel at 3,12 is partly see-through (alpha 128): --transparent takes "
         "alpha 0 or 255.\n"},
        {{"--transparent", four},
         "(;^_^) Oopsie! The image has more than 3 opaque colors (color 0 is see-through).\n"},
        {{"--transparent", "--1bpp", sprite_png},
         "(;^_^) Oopsie! The image has more than 1 opaque color for 1 bit per pixel (color 0 is "
         "see-through).\n"},
        {{"--greys=255,170,0", four},
         "(;^_^) Oopsie! The image holds grey 85, which --greys does not list.\n"},
        {{"--transparent", "--greys=255,0", sprite_png},
         "(;^_^) Oopsie! The image holds grey 150, which --greys does not list.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        expect_failure(pindrel(c.args), c.message);
    }
    // Alpha at the edges of partly see-through: 1 and 254 are refused as 128 is, 0 and 255 not.
    for (const int a : {1, 254, 0, 255}) {
        SCOPED_TRACE(a);
        bytes rgba = make_sprite().rgba;
        rgba[4 * (2 * 16 + 7) + 3] = static_cast<std::uint8_t>(a); // column 7, row 2: the body
        const auto r = pindrel({"--transparent", write_png("edge.png", 16, 16, rgba, 4), "e"});
        if (a == 0 || a == 255) {
            EXPECT_EQ(r.exit_status, 0) << r.err;
        } else {
            expect_failure(r, "(;^_^) Oopsie! The pixel at 7,2 is partly see-through (alpha " +
                                  std::to_string(a) + "): --transparent takes alpha 0 or 255.\n");
        }
    }
}

// Without --transparent, see-through pixels are the greys they hide, as before, and the run says
// how many there are: those of alpha below 255, partly see-through ones too. An image whose every
// pixel is opaque says nothing, whatever its form holds.
TEST_F(ArtOptions, SeeThroughPixelsWithoutTheOptionAreTold) {
    const auto note = [](const std::string& count) {
        return "(;^_^) Note: " + count +
               " see-through (alpha below 255), converted as the greys they hide; --transparent "
               "makes them color 0.\n";
    };
    const sprite s = make_sprite();
    const auto see_through = static_cast<std::size_t>(
        std::count(s.alpha.begin(), s.alpha.end(), std::uint8_t{0}));
    ASSERT_GT(see_through, 1u);
    bytes one = bytes(256 * 4, 255);
    one[4 * 17 + 3] = 254;
    bytes grey_alpha; // grey and alpha, two channels
    for (std::size_t p = 0; p < 256; ++p) {
        grey_alpha.insert(grey_alpha.end(), {s.grey[p], s.alpha[p]});
    }
    const struct {
        std::string file;
        int channels;
        bytes pixels;
        std::string message;
    } cases[] = {
        {"rgba.png", 4, s.rgba, note(std::to_string(see_through) + " pixels are")},
        {"partial.png", 4, make_sprite(true).rgba, note(std::to_string(see_through + 1) + " pixels are")},
        {"grey-alpha.png", 2, grey_alpha, note(std::to_string(see_through) + " pixels are")},
        {"one.png", 4, one, note("1 pixel is")},
        {"opaque.png", 4, bytes(256 * 4, 255), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string png = write_png(c.file, 16, 16, c.pixels, c.channels);
        const auto r = pindrel({png, "hero"});
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.err, c.message);
        bytes hidden;
        for (std::size_t p = 0; p < 256; ++p) {
            const std::uint8_t* px = &c.pixels[p * static_cast<std::size_t>(c.channels)];
            hidden.push_back(c.channels == 2 ? px[0] : px[1]); // grey: red = green = blue
        }
        EXPECT_EQ(r.out, model::c_array("hero", model::joined(model::tiles_of(hidden, 16, 16))));
    }
    // With the option, nothing is told: colour 0 is what they are.
    EXPECT_EQ(pindrel({"--transparent", write_png("s.png", 16, 16, s.rgba, 4), "s"}).err, "");
    // For the Game Boy Color, the colours they hide.
    EXPECT_EQ(pindrel({"--cgb", write_png("c.png", 16, 16, s.rgba, 4), "c"}).err,
              "(;^_^) Note: " + std::to_string(see_through) +
                  " pixels are see-through (alpha below 255), converted as the colors they hide; "
                  "--transparent makes them color 0.\n");
    // An RGB picture with a colour made see-through by a transparency chunk, written by hand.
    std::string rows;
    for (int y = 0; y < 8; ++y) {
        rows += '\0';
        for (int x = 0; x < 8; ++x) {
            rows += std::string(3, x < 2 ? '\x10' : '\xF0');
        }
    }
    using namespace support;
    const std::string rgb_with_trns =
        png_signature +
        png_chunk("IHDR", be32(8) + be32(8) + std::string("\x08\x02\0\0\0", 5)) +
        png_chunk("tRNS", be16(0x10) + be16(0x10) + be16(0x10)) +
        png_chunk("IDAT", zlib_stored(rows)) + png_chunk("IEND", "");
    const auto r = pindrel({write_file("trns.png", rgb_with_trns), "t"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, note("16 pixels are"));
}

TEST_F(ArtOptions, PinnedShades) {
    const bytes grey = pattern(16, 8);
    const std::string png = write_png("shades.png", 16, 8, grey);
    // Colour n is the grey listed n-th, whatever the image holds: black first, and in a list of
    // greys some of which the image lacks.
    for (const bytes& listed :
         {bytes{0, 85, 170, 255}, bytes{255, 170, 85, 0}, bytes{170, 255, 0, 85}}) {
        std::string words = "--greys=";
        for (std::size_t i = 0; i < listed.size(); ++i) {
            words += i ? "," : "";
            words += std::to_string(listed[i]);
        }
        SCOPED_TRACE(words);
        EXPECT_EQ(pindrel({words, png, "s"}).out,
                  array("s", colours(grey, {}, false, listed), 16, 8));
    }
    // A font of black on white, pinned, keeps 1 for black at 1 bit a pixel whichever greys the
    // file holds; an all-black tile is colour 1, not 0.
    const bytes black(64, 0);
    const auto r = pindrel({"--1bpp", "--greys=255,0", write_png("black.png", 8, 8, black), "b"});
    EXPECT_EQ(r.out, model::c_array("b", bytes(8, 0xFF)));
    EXPECT_EQ(pindrel({"--1bpp", write_png("black2.png", 8, 8, black), "b"}).out,
              model::c_array("b", bytes(8, 0x00)))
        << "unpinned, the one grey is colour 0";
}

TEST_F(ArtOptions, MisuseOfTheirOptions) {
    const std::string png = write_png("a.png", 8, 8, pattern(8, 8));
    const std::string list_message = " takes distinct greys from 0 to 255, separated by commas.\n";
    const std::string more_message =
        " lists more greys than the colors hold (4, or 2 with --1bpp; one fewer with "
        "--transparent).\n";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--transparent=yes", png},
         "(;^_^) Oopsie! The option --transparent=yes takes a color, #RRGGBB (or no value: alpha "
         "0).\n"},
        {{"--transparent=#12345", png},
         "(;^_^) Oopsie! The option --transparent=#12345 takes a color, #RRGGBB (or no value: "
         "alpha 0).\n"},
        {{"--transparent=#12345G", png},
         "(;^_^) Oopsie! The option --transparent=#12345G takes a color, #RRGGBB (or no value: "
         "alpha 0).\n"},
        {{"--greys", png}, "(;^_^) Oopsie! The option --greys needs a value.\n"},
        {{"--greys=", png}, "(;^_^) Oopsie! The option --greys=" + list_message},
        {{"--greys=1,1", png}, "(;^_^) Oopsie! The option --greys=1,1" + list_message},
        {{"--greys=256", png}, "(;^_^) Oopsie! The option --greys=256" + list_message},
        {{"--greys=0,,1", png}, "(;^_^) Oopsie! The option --greys=0,,1" + list_message},
        {{"--greys=0,1,2,3,4", png}, "(;^_^) Oopsie! The option --greys=0,1,2,3,4" + list_message},
        {{"--transparent", "--greys=0,1,2,3", png},
         "(;^_^) Oopsie! The option --greys=0,1,2,3" + more_message},
        {{"--1bpp", "--greys=0,1,2", png},
         "(;^_^) Oopsie! The option --greys=0,1,2" + more_message},
        {{"--1bpp", "--transparent", "--greys=0,1", png},
         "(;^_^) Oopsie! The option --greys=0,1" + more_message},
        {{"--tileset=font.png", png}, "(;^_^) Oopsie! The option --tileset needs --map.\n"},
        {{"--map", "--tileset", png}, "(;^_^) Oopsie! The option --tileset needs a value.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto r = pindrel(c.args);
        expect_misuse(r, c.message);
    }
}

// A picture of `across` x `down` cells, each the tile of kind `kinds[cell]`: 64 random pixels of
// four greys, drawn for each kind alike.
bytes of_kinds(int across, int down, const std::vector<int>& kinds) {
    bytes grey(static_cast<std::size_t>(across * 8 * down * 8));
    for (int cell = 0; cell < across * down; ++cell) {
        std::mt19937 random(static_cast<unsigned>(kinds[static_cast<std::size_t>(cell)]) + 1);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                grey[static_cast<std::size_t>((cell / across * 8 + y) * across * 8 +
                                              cell % across * 8 + x)] =
                    static_cast<std::uint8_t>(greys[random() % 4]);
            }
        }
    }
    return grey;
}

TEST_F(ArtOptions, ScreensSharingATileset) {
    // A tileset of four kinds (and a repeat); two screens, each of some of its tiles and new ones.
    const bytes set = of_kinds(5, 1, {0, 1, 2, 3, 1});
    const bytes first_screen = of_kinds(3, 2, {2, 4, 0, 4, 5, 2});
    const bytes second_screen = of_kinds(2, 2, {3, 3, 1, 0});
    const std::string font = write_png("set.png", 40, 8, set);
    const std::string one = write_png("one.png", 24, 16, first_screen);
    const std::string two = write_png("two.png", 16, 16, second_screen);
    const auto set_tiles = model::mapped_from(model::tiles_of(set, 40, 8), 0).tiles;
    ASSERT_EQ(set_tiles.size(), 4u);
    // The model: the set's tiles numbered first, then the screen's new ones in order.
    const auto scene = [&](const bytes& grey, int width, int height, int first) {
        std::vector<model::tile> known = set_tiles;
        model::bytes map;
        std::vector<model::tile> fresh;
        for (const auto& t : model::tiles_of(grey, width, height)) {
            auto at = std::find(known.begin(), known.end(), t);
            if (at == known.end()) {
                known.push_back(t);
                fresh.push_back(t);
                at = known.end() - 1;
            }
            map.push_back(static_cast<std::uint8_t>(first + (at - known.begin())));
        }
        return std::pair{fresh, map};
    };
    const auto [fresh_one, map_one] = scene(first_screen, 24, 16, 0);
    EXPECT_EQ(fresh_one.size(), 2u);
    const auto r = pindrel({"--map", "--tileset=" + font, one, "one_tiles"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, model::c_array("one_tiles", model::joined(fresh_one)) +
                         model::c_array("one_map", map_one, 3));
    // From tile 100; and a screen wholly of the set's tiles: its map alone, a header of count 0.
    const auto [fresh_from_100, map_from_100] = scene(first_screen, 24, 16, 100);
    EXPECT_EQ(pindrel({"--map", "--first-tile=100", "--tileset=" + font,
                       "--header=" + path("one.h"), one})
                  .out,
              model::c_array("one_tiles", model::joined(fresh_from_100)) +
                  model::c_array("one_map", map_from_100, 3));
    // The header says where the array's own tiles go: after the tileset's four, from 100.
    EXPECT_EQ(read(path("one.h")), model::header("PINDREL_ONE_TILES_H",
                                                 {{"ONE_TILES_COUNT", 2},
                                                  {"ONE_TILES_START", 104},
                                                  {"ONE_MAP_WIDTH", 3},
                                                  {"ONE_MAP_HEIGHT", 2},
                                                  {"ONE_MAP_FIRST_TILE", 100}},
                                                 {{"one_tiles", 32}, {"one_map", 6}}));
    const auto [fresh_two, map_two] = scene(second_screen, 16, 16, 0);
    ASSERT_TRUE(fresh_two.empty());
    const auto only_map =
        pindrel({"--map", "--tileset=" + font, "--header=" + path("two.h"), two, "two_tiles"});
    EXPECT_EQ(only_map.exit_status, 0) << only_map.err;
    EXPECT_EQ(only_map.out, model::c_array("two_map", map_two, 2));
    EXPECT_EQ(read(path("two.h")), model::header("PINDREL_TWO_TILES_H",
                                                 {{"TWO_TILES_COUNT", 0},
                                                  {"TWO_TILES_START", 4},
                                                  {"TWO_MAP_WIDTH", 2},
                                                  {"TWO_MAP_HEIGHT", 2},
                                                  {"TWO_MAP_FIRST_TILE", 0}},
                                                 {{"two_map", 4}}));
    // Refusals: the numbers too few for both; the tileset's own, told as the tileset's.
    expect_failure(pindrel({"--map", "--first-tile=251", "--tileset=" + font, one}),
                   "(;^_^) Oopsie! The tileset has 4 distinct tiles and the image 2 more; tile "
                   "numbers 251 to 255 hold 5.\n");
    const std::string narrow = write_png("narrow.png", 12, 8, pattern(12, 8));
    expect_failure(pindrel({"--map", "--tileset=" + narrow, one}),
                   "(;^_^) Oopsie! In the tileset " + narrow +
                       ": Image width is not a multiple of 8.\n");
    expect_failure(pindrel({"--map", "--tileset=" + path("missing.png"), one}),
                   "(;^_^) Oopsie! In the tileset " + path("missing.png") +
                       ": Unable to open file -> " + path("missing.png") + "\n");
    // The image's own refusal comes first.
    expect_failure(pindrel({"--map", "--tileset=" + narrow, narrow}),
                   "(;^_^) Oopsie! Image width is not a multiple of 8.\n");
}

// At 1 bit a pixel, a tileset's tiles are read back as 8 bytes a tile: the screen's tiles that
// are the set's are not written again, and the map numbers them as the set does.
TEST_F(ArtOptions, OneBitScreensOnAOneBitTileset) {
    const auto two_greys = [](bytes grey) {
        for (auto& g : grey) {
            g = g >= 128 ? 255 : 0;
        }
        return grey;
    };
    const bytes set = two_greys(of_kinds(4, 1, {0, 1, 2, 3}));
    const bytes screen = two_greys(of_kinds(3, 1, {2, 7, 0}));
    const auto set_tiles = model::one_bit(model::mapped_from(model::tiles_of(set, 32, 8), 0).tiles);
    const auto screen_tiles = model::one_bit(model::tiles_of(screen, 24, 8));
    ASSERT_EQ(set_tiles.size(), 4u);
    ASSERT_EQ(std::find(set_tiles.begin(), set_tiles.end(), screen_tiles[1]), set_tiles.end());
    const auto r = pindrel({"--map", "--1bpp", "--first-tile=10",
                            "--tileset=" + write_png("set.png", 32, 8, set),
                            write_png("screen.png", 24, 8, screen), "screen_tiles"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, model::c_array("screen_tiles", screen_tiles[1]) +
                         model::c_array("screen_map", {12, 14, 10}, 3));
}

} // namespace
