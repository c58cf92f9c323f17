// The ROM that --rom writes, on the built tool (native, Windows or npm): a cartridge header a Game
// Boy checks and an emulator reads (the logo, the title from NAME, the colour flag, the cartridge
// type and size, both checksums, each computed here apart from the tool), the run's data after
// the viewer, the same ROM whatever else the run writes, and written as --output is. (What the
// ROM shows, in an emulator: tests/emulator/rom.sh.)
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/cli.h"

namespace {

using namespace cli;
namespace fs = std::filesystem;

class Rom : public temp_dir_test {};

const std::uint8_t logo[48] = {
    0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83, 0x00, 0x0C, 0x00, 0x0D,
    0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E, 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99,
    0xBB, 0xBB, 0x67, 0x63, 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E};

void expect_valid(const std::string& rom, const std::string& title, bool colour) {
    ASSERT_GE(rom.size(), 32768u);
    EXPECT_EQ(rom.size() & (rom.size() - 1), 0u) << "a power of two";
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(rom[at]); };
    EXPECT_TRUE(std::equal(std::begin(logo), std::end(logo), rom.begin() + 0x104,
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
    EXPECT_EQ(rom.substr(0x134, title.size()), title);
    EXPECT_LE(title.size(), 11u) << "a title of 11 letters at most";
    for (std::size_t at = 0x134 + title.size(); at <= 0x142; ++at) {
        EXPECT_EQ(byte(at), 0) << "past the title, the maker's code and the flag's byte: " << at;
    }
    EXPECT_EQ(byte(0x143), colour ? 0x80 : 0x00);
    EXPECT_EQ(byte(0x147), rom.size() == 32768 ? 0x00 : 0x19) << "ROM only, or an MBC5";
    EXPECT_EQ(32768u << byte(0x148), rom.size());
    std::uint8_t header = 0;
    for (std::size_t i = 0x134; i <= 0x14C; ++i) {
        header = static_cast<std::uint8_t>(header - byte(i) - 1);
    }
    EXPECT_EQ(byte(0x14D), header);
    unsigned global = 0;
    for (std::size_t i = 0; i < rom.size(); ++i) {
        global += i == 0x14E || i == 0x14F ? 0 : byte(i);
    }
    EXPECT_EQ(byte(0x14E) << 8 | byte(0x14F), global & 0xFFFF);
    EXPECT_EQ(rom.substr(0x4000, 4), "PNDR") << "the data after the viewer's bank";
    EXPECT_EQ(byte(0x100), 0x00) << "the entry: nop, then a jump";
    EXPECT_EQ(byte(0x101), 0xC3);
}

TEST_F(Rom, AHeaderTheHardwareTakes) {
    const bytes grey = pattern(32, 16);
    const std::string png = write_png("art.png", 32, 16, grey);
    bytes rgba;
    for (std::size_t p = 0; p < grey.size(); ++p) {
        rgba.insert(rgba.end(), {grey[p], static_cast<std::uint8_t>(255 - grey[p]), 0, 255});
    }
    const std::string colour = write_png("colour.png", 32, 16, rgba, 4);
    // 256 x 256 cells (64 KB of map): data past the first 32 KB, in a cartridge of 128 KB.
    bytes big(2048 * 2048);
    for (std::size_t p = 0; p < big.size(); ++p) {
        big[p] = greys[(p % 2048 / 8 + p / 2048 / 8) % 4];
    }
    const std::string large = write_png("large.png", 2048, 2048, big);
    // 128 x 128 cells: 16 KB of map and its tiles, past the bank after the viewer's: 64 KB.
    big.resize(1024 * 1024);
    for (std::size_t p = 0; p < big.size(); ++p) {
        big[p] = greys[(p % 1024 / 8 + p / 1024 / 8) % 4];
    }
    const std::string middle = write_png("middle.png", 1024, 1024, big);
    const struct {
        std::vector<std::string> args;
        std::string title;
        bool colour;
        std::size_t size;
    } cases[] = {
        {{"--map", png, "title_tiles"}, "TITLE_TILES", false, 32768},
        {{png, "a_very_long_name_for_tiles"}, "A_VERY_LONG", false, 32768},
        {{"--metasprites=16x16", png, "hero"}, "HERO", false, 32768},
        {{"--cgb", "--map", "--flips", colour, "sunset"}, "SUNSET", true, 32768},
        {{"--map", large, "large"}, "LARGE", false, 131072},
        {{"--map", middle, "middle"}, "MIDDLE", false, 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        fs::remove(path("game.gb"));
        auto args = c.args;
        args.insert(args.begin(), "--rom=" + path("game.gb"));
        const auto r = pindrel(args);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out, "") << "only the ROM asked for";
        const std::string rom = read(path("game.gb"));
        expect_valid(rom, c.title, c.colour);
        EXPECT_EQ(rom.size(), c.size);
        // The same ROM beside the other outputs; and they are what they are without it.
        auto with = args;
        with.insert(with.begin(), {"--header=" + path("game.h"), "--tiles-file=" + path("game.2bpp")});
        const auto both = pindrel(with);
        EXPECT_EQ(both.exit_status, 0) << both.err;
        EXPECT_EQ(read(path("game.gb")), rom);
        auto plain = c.args;
        EXPECT_EQ(both.out, "");
        plain.insert(plain.begin(), "--output=" + path("plain.c"));
        ASSERT_EQ(pindrel(plain).exit_status, 0);
        auto source = c.args;
        source.insert(source.begin(), {"--output=" + path("with.c"), "--rom=" + path("game.gb")});
        ASSERT_EQ(pindrel(source).exit_status, 0);
        EXPECT_EQ(read(path("with.c")), read(path("plain.c")));
    }
}

TEST_F(Rom, WrittenAsOutputIs) {
    const std::string png = write_png("art.png", 8, 8, pattern(8, 8));
    bytes five = pattern(8, 8);
    five.back() = 1;
    const std::string refused = write_png("five.png", 8, 8, five);
    write_file("game.gb", "old");
    const auto listing = [this] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    const auto before = listing();
    expect_failure(pindrel({"--rom=" + path("game.gb"), refused}), colors_message);
    EXPECT_EQ(read(path("game.gb")), "old");
    EXPECT_EQ(listing(), before);
    expect_misuse(pindrel({"--rom", png}), "(;^_^) Oopsie! The option --rom needs a value.\n");
    expect_misuse(pindrel({"--rom=x.gb", "--output=x.gb", png}),
                  "(;^_^) Oopsie! The options --output and --rom name the same file, x.gb.\n");
}

} // namespace
