// The command line's options, run on the built tool (native, Windows or npm): a table of small
// images per option and combination, held to a literal model of each form; the refusals and
// the misuse, each with its one message and status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/crafted_tiles.h"
#include "support/model.h"

namespace {

using namespace cli;

// Runs the built tool once for each row of a table and compares what it prints and returns with an
// expectation. The pictures are mostly greyscale pixels from of_tiles or pattern, saved as PNGs in
// the fixture's folder. For conversions the same pixels are also cut into tiles and passed through
// the model, so the expected C text is computed beside the tool. Refusals and misuse are held to
// literal messages instead. The tests share no images: each writes its own before it builds its
// table, because the rows hold the paths.
class Options : public temp_dir_test {};

using model::joined;
using model::mapped;
using model::mapped_from;
using model::one_bit;
using model::tall_sprites;
using model::tile;
using model::tiles_of;

// A picture of tiles: cell (tx, ty) is tile `kinds[i]` of a few fixed patterns, greys `greys`.
bytes of_tiles(int across, int down, const std::vector<int>& kinds, const std::vector<int>& greys) {
    // One byte a pixel, so 2 x 4 tiles take 2 * 8 * 4 * 8 = 512. `kinds` needs an entry for each
    // cell, across * down of them, and `greys` at least one, since its size is the divisor below.
    bytes grey(static_cast<std::size_t>(across * 8 * down * 8));
    for (int y = 0; y < down * 8; ++y) {
        for (int x = 0; x < across * 8; ++x) {
            // Cells are numbered along each row, then down: with 2 across, pixel (9, 17) lies in
            // cell 2 * 2 + 1 = 5.
            const int kind = kinds[static_cast<std::size_t>((y / 8) * across + x / 8)];
            // The product term makes kinds differ by more than a shift. With four greys, pixel (1,
            // 1) of kind 1 gives 2 + 4 + 1 = 7, so grey 3; of kind 0 it gives 1 + 3 = 4, so grey
            // 0. Kinds that differ by a multiple of the number of greys draw the same tile.
            const int pick = (x % 8 * (kind + 1) + y % 8 * (kind + 3) + kind * (x % 8) * (y % 8)) %
                             static_cast<int>(greys.size());
            grey[static_cast<std::size_t>(y * across * 8 + x)] =
                static_cast<std::uint8_t>(greys[static_cast<std::size_t>(pick)]);
        }
    }
    return grey;
}

// The number of greys also decides which kinds look alike: four keep kinds 0 to 3 apart, two leave
// only even and odd kinds different.
const std::vector<int> four = {255, 170, 85, 0};
const std::vector<int> two = {230, 40};

// Expects the whole output to match, so the names, the order of the arrays and the line breaks
// count as much as the values.
TEST_F(Options, EachFormAndTheirCombinations) {
    // 2 x 4 tiles: rows of kinds 0 1 / 2 0 / 1 1 / 3 2, repeats among them.
    const std::vector<int> kinds = {0, 1, 2, 0, 1, 1, 3, 2};
    const bytes art = of_tiles(2, 4, kinds, four);
    // The same layout in two greys has only two distinct tiles, as kind 2 repeats kind 0 and kind
    // 3 repeats kind 1; the map with --1bpp therefore has more repeats to fold than that of `art`.
    const bytes duo = of_tiles(2, 4, kinds, two);
    // The file's stem matters: rows that give no name expect art_tiles and art_map, made from
    // "art".
    const std::string art_png = write_png("art.png", 16, 32, art);
    const std::string duo_png = write_png("duo.png", 16, 32, duo);
    const auto art_tiles = tiles_of(art, 16, 32);
    const auto duo_tiles = tiles_of(duo, 16, 32);
    const auto c = [](const std::string& name, const std::vector<tile>& tiles) {
        return model::c_array(name, joined(tiles));
    };
    // The map a row a line: 2 cells across, but for the one-tile image.
    const auto with_map = [](const std::string& name, const std::string& map_name, const mapped& m,
                             std::size_t across = 2) {
        // The tiles come first and their map after them, in one text; `across` sets only where the
        // map's lines break.
        return model::c_array(name, joined(m.tiles)) + model::c_array(map_name, m.map, across);
    };
    // Two rows end exactly at the last tile number: four distinct tiles from 252 take 252 to 255,
    // and the one tile of one.png takes 255 alone.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{art_png, "art"}, c("art", art_tiles)},
        {{"--sprites=8x16", art_png, "art"}, c("art", tall_sprites(art_tiles, 16))},
        {{"--1bpp", duo_png, "duo"}, c("duo", one_bit(duo_tiles))},
        {{"--1bpp", "--sprites=8x16", duo_png},
         c("duo_tiles", tall_sprites(one_bit(duo_tiles), 16))},
        {{"--map", art_png}, with_map("art_tiles", "art_map", mapped_from(art_tiles, 0))},
        {{"--map", art_png, "hero"}, with_map("hero", "hero_map", mapped_from(art_tiles, 0))},
        {{"--map=level_cells", art_png, "level"},
         with_map("level", "level_cells", mapped_from(art_tiles, 0))},
        {{"--map", "--first-tile=96", art_png},
         with_map("art_tiles", "art_map", mapped_from(art_tiles, 96))},
        {{"--first-tile=252", "--map", art_png},
         with_map("art_tiles", "art_map", mapped_from(art_tiles, 252))},
        {{"--first-tile=255", "--map", write_png("one.png", 8, 8, bytes(64, 9))},
         with_map("one_tiles", "one_map", mapped_from(tiles_of(bytes(64, 9), 8, 8), 255), 1)},
        {{"--map=_map", art_png, "_"}, with_map("_", "_map", mapped_from(art_tiles, 0))},
        {{"--1bpp", "--map", duo_png},
         with_map("duo_tiles", "duo_map", mapped_from(one_bit(duo_tiles), 0))},
        {{"--map", "--", art_png}, with_map("art_tiles", "art_map", mapped_from(art_tiles, 0))},
    };
    for (const auto& k : cases) {
        // Names the row's arguments in a failure, as the checks are the same lines for every row.
        SCOPED_TRACE(testing::PrintToString(k.args));
        const auto r = pindrel(k.args);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.out, k.out);
    }
    // The map holds four distinct tiles of eight.
    EXPECT_EQ(mapped_from(art_tiles, 0).tiles.size(), 4u);
}

TEST_F(Options, RefusedForWhatAnOptionAsks) {
    // 8 pixels high is a whole tile but half a tall sprite, so only --sprites=8x16 has a reason to
    // refuse it.
    const std::string eight_high = write_png("strip.png", 16, 8, pattern(16, 8));
    // With three greys, kind 0 picks x % 3 along its top row, so all three are sure to appear.
    const std::string three_greys =
        write_png("three.png", 8, 16, of_tiles(1, 2, {0, 1}, {255, 128, 0}));
    // More distinct tiles than numbers from 253 hold (three).
    const bytes many = of_tiles(5, 1, {0, 1, 2, 3, 4}, four);
    const std::string five = write_png("five.png", 40, 8, many);
    // Counted by the model, not taken as five: with four greys kind 4 draws the same tile as kind
    // 0, which leaves 4.
    const std::size_t distinct = mapped_from(tiles_of(many, 40, 8), 0).tiles.size();
    // Three tiles or fewer would fit in 253 to 255 and the refusal below would have no cause, so
    // the test stops here.
    ASSERT_GT(distinct, 3u);
    // The crafted picture is 120 x 100 cells, exactly room for its 12000 tiles, and the message
    // expects each of them to be counted as distinct.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--sprites=8x16", eight_high},
         "(;^_^) Oopsie! Image height is not a multiple of 16 for 8x16 sprites.\n"},
        {{"--1bpp", three_greys},
         "(;^_^) Oopsie! The image has more than 2 colors for 1 bit per pixel.\n"},
        {{"--map", "--first-tile=253", five},
         "(;^_^) Oopsie! The image has " + std::to_string(distinct) +
             " distinct tiles; tile numbers 253 to 255 hold 3.\n"},
        // Tiles chosen against an unkeyed hash table: counted as quickly as any.
        {{"--map", write_png("crafted.png", 960, 800,
                             support::picture_of_tiles(support::crafted_tiles(12000), 120))},
         "(;^_^) Oopsie! The image has 12000 distinct tiles; tile numbers 0 to 255 hold 256.\n"},
        // The sizes' own messages come first.
        {{"--sprites=8x16", write_png("narrow.png", 12, 16, pattern(12, 16))}, width_message},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.args));
        expect_failure(pindrel(k.args), k.message);
    }
    // Numbers from 256 - distinct hold them all: it converts.
    EXPECT_EQ(
        pindrel({"--map", "--first-tile=" + std::to_string(256 - distinct), five}).exit_status, 0);
}

TEST_F(Options, MisuseIsToldWithStatus2) {
    // A picture that converts by itself, so the words around it are the only cause of a complaint.
    // Its stem gives the default array name a_tiles, which one row then asks for as the map's
    // name.
    const std::string png = write_png("a.png", 8, 8, pattern(8, 8));
    // Messages about a value repeat the option as typed, value included; those about a missing or
    // unwanted value name the option alone. A tile number is read as plain decimal, so 0x10 is
    // refused like -1 and 256.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--frobnicate", png}, "(;^_^) Oopsie! Unknown option --frobnicate.\n"},
        {{"--map=x", "--colours=2", png}, "(;^_^) Oopsie! Unknown option --colours.\n"},
        {{"--1bpp=yes", png}, "(;^_^) Oopsie! The option --1bpp takes no value.\n"},
        {{"--help=me"}, "(;^_^) Oopsie! The option --help takes no value.\n"},
        {{"--sprites", png}, "(;^_^) Oopsie! The option --sprites needs a value.\n"},
        {{"--map", "--first-tile", png}, "(;^_^) Oopsie! The option --first-tile needs a value.\n"},
        {{"--sprites=16x16", png}, "(;^_^) Oopsie! The option --sprites=16x16 takes 8x16 only.\n"},
        {{"--map", "--first-tile=256", png},
         "(;^_^) Oopsie! The option --first-tile=256 takes a tile number from 0 to 255.\n"},
        {{"--map", "--first-tile=-1", png},
         "(;^_^) Oopsie! The option --first-tile=-1 takes a tile number from 0 to 255.\n"},
        {{"--map", "--first-tile=0x10", png},
         "(;^_^) Oopsie! The option --first-tile=0x10 takes a tile number from 0 to 255.\n"},
        {{"--first-tile=3", png}, "(;^_^) Oopsie! The option --first-tile needs --map.\n"},
        {{"--map", "--sprites=8x16", png},
         "(;^_^) Oopsie! The options --map and --sprites=8x16 do not go together.\n"},
        {{"--map"}, "(;^_^) Oopsie! The options need an image after them.\n"},
        {{"--"}, "(;^_^) Oopsie! The options need an image after them.\n"},
        // The map's name makes C too, and is not the array's.
        {{"--map=", png},
         "(;^_^) Oopsie! The name \"\" is not a C identifier (a letter or _, then letters, digits "
         "or _).\n"},
        {{"--map=1abc", png},
         "(;^_^) Oopsie! The name \"1abc\" is not a C identifier (a letter or _, then letters, "
         "digits or _).\n"},
        {{"--map=static", png}, "(;^_^) Oopsie! The name \"static\" is reserved in C.\n"},
        {{"--map=hero_tiles", png, "hero_tiles"},
         "(;^_^) Oopsie! The array and its map are both named \"hero_tiles\".\n"},
        {{"--map=a_tiles", png},
         "(;^_^) Oopsie! The array and its map are both named \"a_tiles\".\n"},
        {{"--map", png, "--map"},
         "(;^_^) Oopsie! The name \"--map\" is an option: options go before the image.\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.args));
        const auto r = pindrel(k.args);
        expect_misuse(r, k.message);
    }
}

TEST_F(Options, HelpAndTheEndOfOptions) {
    // Help that is asked for is a success: its text goes to standard output, with status 0 and
    // nothing on standard error.
    const auto help = pindrel({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out, pindrel({"help"}).out) << "every help form lists the options";
    // The leading tab ties the match to an indented entry in the list; a mention of the option
    // inside a sentence would not satisfy it.
    EXPECT_NE(help.out.find("\t--map[=MAPNAME]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\t--first-tile=N"), std::string::npos);
    EXPECT_NE(help.out.find("\t--sprites=8x16"), std::string::npos);
    for (const char* option : {"\t--1bpp", "\t--transparent", "\t--greys=", "\t--tileset=IMAGE",
                               "\t--output=FILE", "\t--header=FILE", "\t--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    // The rule gives art_tiles the map art_map, and hero the map hero_map, the names the
    // conversion table above expects.
    EXPECT_NE(help.out.find("(NAME with _tiles made _map, or NAME_map)"), std::string::npos)
        << "--map names its default";
    // An image whose name begins with "--" is reached after "--"; a single "-" is still
    // standard input, and options come before it.
    const bytes grey = pattern(8, 8);
    write_png("--odd.png", 8, 8, grey);
    const std::string png = read(write_png("in.png", 8, 8, grey));
    // The bare name works only from inside the folder, and a full path would not begin with "--"
    // and so would test nothing. The run on in.png below relies on this change too.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    expect_converted(pindrel({"--", "--odd.png", "odd"}), "odd", grey, 8, 8);
    // Both runs are given the name "in", since the default comes from the source and would differ;
    // the texts must then be equal to the byte.
    EXPECT_EQ(pindrel({"--map", "-", "in"}, {.input = png}).out,
              pindrel({"--map", "in.png", "in"}).out);
}

} // namespace
