// The files a run writes (--output, --header) and --version, on the built tool (native, Windows
// or npm): a file appears whole, only when the conversion succeeds, with the mode a file made by
// the shell would have, and a failed run leaves the folder as it was; the header declares what
// the source defines, with the counts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/model.h"

namespace {

using namespace cli;
namespace fs = std::filesystem;

class Outputs : public temp_dir_test {
  protected:
    // The names in the test's folder.
    std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

// A scene of 3 x 2 tiles, two of them alike, in four greys.
bytes scene() {
    bytes grey = pattern(24, 16);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            grey[static_cast<std::size_t>(y * 24 + 16 + x)] =
                grey[static_cast<std::size_t>(y * 24 + x)];
        }
    }
    return grey;
}

TEST_F(Outputs, TheSourceAndTheHeaderWhereTheyAreAsked) {
    const bytes grey = scene();
    const std::string png = write_png("scene.png", 24, 16, grey);
    const auto tiles = model::tiles_of(grey, 24, 16);
    const auto mapped = model::mapped_from(tiles, 0);
    const std::string plain = model::c_array("scene_tiles", model::joined(tiles));
    const std::string with_map = model::c_array("scene_tiles", model::joined(mapped.tiles)) +
                                 model::c_array("scene_map", mapped.map, 3);
    ASSERT_EQ(mapped.tiles.size(), 5u);
    const std::string plain_header =
        model::header("PINDREL_SCENE_TILES_H", {{"SCENE_TILES_COUNT", 6}}, {{"scene_tiles", 96}});
    const std::string map_header = model::header("PINDREL_SCENE_TILES_H",
                                                 {{"SCENE_TILES_COUNT", 5},
                                                  {"SCENE_TILES_START", 0},
                                                  {"SCENE_MAP_WIDTH", 3},
                                                  {"SCENE_MAP_HEIGHT", 2},
                                                  {"SCENE_MAP_FIRST_TILE", 0}},
                                                 {{"scene_tiles", 80}, {"scene_map", 6}});
    const struct {
        std::vector<std::string> options;
        std::string out;    // on standard output
        std::string source; // in out.c
        std::string header; // in scene.h
    } cases[] = {
        {{}, plain, "", ""},
        {{"--output=" + path("out.c")}, "", plain, ""},
        {{"--header=" + path("scene.h")}, plain, "", plain_header},
        {{"--output=" + path("out.c"), "--header=" + path("scene.h")}, "", plain, plain_header},
        {{"--map", "--header=" + path("scene.h"), "--output=" + path("out.c")},
         "",
         with_map,
         map_header},
        {{"--1bpp", "--header=" + path("scene.h")}, "", "", ""}, // four greys: refused
        {{"--map", "--first-tile=250", "--header=" + path("scene.h")},
         model::c_array("scene_tiles", model::joined(model::mapped_from(tiles, 250).tiles)) +
             model::c_array("scene_map", model::mapped_from(tiles, 250).map, 3),
         "",
         model::header("PINDREL_SCENE_TILES_H",
                       {{"SCENE_TILES_COUNT", 5},
                        {"SCENE_TILES_START", 250},
                        {"SCENE_MAP_WIDTH", 3},
                        {"SCENE_MAP_HEIGHT", 2},
                        {"SCENE_MAP_FIRST_TILE", 250}},
                       {{"scene_tiles", 80}, {"scene_map", 6}})},
        {{"--sprites=8x16", "--header=" + path("scene.h")},
         model::c_array("scene_tiles", model::joined(model::tall_sprites(tiles, 24))),
         "",
         plain_header},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        fs::remove(path("out.c"));
        fs::remove(path("scene.h"));
        auto args = c.options;
        args.push_back(png);
        const auto r = pindrel(args);
        const bool refused = c.out.empty() && c.source.empty();
        EXPECT_EQ(r.exit_status, refused ? 1 : 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(fs::exists(path("out.c")) ? read(path("out.c")) : "", c.source);
        EXPECT_EQ(fs::exists(path("scene.h")) ? read(path("scene.h")) : "", c.header);
        std::set<std::string> made{"scene.png"};
        if (!c.source.empty()) {
            made.insert("out.c");
        }
        if (!c.header.empty()) {
            made.insert("scene.h");
        }
        EXPECT_EQ(listing(), made) << "no file but those asked for";
    }
    // From standard input, named as standard input is, 1 bit a pixel: 8 bytes a tile.
    const bytes duo = [] {
        bytes g(64 * 8);
        for (std::size_t p = 0; p < g.size(); ++p) {
            g[p] = p % 7 < 3 ? 0 : 255;
        }
        return g;
    }();
    const auto r = pindrel({"--1bpp", "--header=" + path("duo.h"), "-"},
                           {.input = read(write_png("duo.png", 64, 8, duo))});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(read(path("duo.h")),
              model::header("PINDREL_IMAGE_TILES_H", {{"IMAGE_TILES_COUNT", 8}}, {{"image_tiles", 64}}));
}

// A failed run leaves the files as they were and nothing beside them: a refusal, a file that
// cannot be read, a folder that cannot be written, and a run the box ends.
TEST_F(Outputs, AFailedRunLeavesTheFolderAsItWas) {
    const std::string png = write_png("art.png", 8, 8, pattern(8, 8));
    const std::string five = write_png("five.png", 8, 8, [] {
        bytes g(64);
        for (std::size_t p = 0; p < g.size(); ++p) {
            g[p] = static_cast<std::uint8_t>(p % 5 * 50);
        }
        return g;
    }());
    write_file("out.c", "old source\n");
    write_file("out.h", "old header\n");
    const std::set<std::string> before = listing();
    const auto unchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(read(path("out.c")), "old source\n");
        EXPECT_EQ(read(path("out.h")), "old header\n");
        EXPECT_EQ(listing(), before);
    };
    const std::vector<std::string> both = {"--output=" + path("out.c"),
                                           "--header=" + path("out.h")};
    const auto with = [&both](const std::vector<std::string>& rest) {
        auto args = both;
        args.insert(args.end(), rest.begin(), rest.end());
        return args;
    };
    expect_failure(pindrel(with({five})), colors_message);
    unchanged("refused");
    expect_failure(pindrel(with({path("missing.png")})), open_message(path("missing.png")));
    unchanged("unreadable");
    const auto r = pindrel({"--output=" + path("no/such/folder/out.c"), png});
    expect_failure(r, "(;^_^) Oopsie! Unable to write the output: " + path("no/such/folder/out.c") +
                          " (No such file or directory).\n");
    unchanged("a folder that is not there");
    const auto misused = pindrel(with({png, "int"}));
    EXPECT_EQ(misused.exit_status, 2);
    unchanged("misuse");
    if (!on_node()) { // WebAssembly reads through a null pointer and does not crash there
        const std::string crashes = fixtures_dir + "/decoder-faults/truncated.pic";
        const auto ended = run_process(tested().unchecked, with({crashes, "tiles"}));
        EXPECT_EQ(ended.exit_status, 1);
        EXPECT_TRUE(ended.err.ends_with(open_message(crashes))) << ended.err;
        unchanged("ended by the box");
    }
    // And then, converted, both files are the new ones.
    EXPECT_EQ(pindrel(with({png})).exit_status, 0);
    EXPECT_NE(read(path("out.c")), "old source\n");
    EXPECT_NE(read(path("out.h")), "old header\n");
    EXPECT_EQ(listing(), before);
}

// A new file has the mode a shell's redirection would give it, whatever the umask; a file
// written over keeps its own; a link is followed to the file it names.
TEST_F(Outputs, ModesAndLinks) {
    if (on_windows()) {
        GTEST_SKIP() << "Windows files have no POSIX modes";
    }
    const std::string png = write_png("art.png", 8, 8, pattern(8, 8));
    const auto mode = [this](const std::string& file) {
        struct stat info {};
        EXPECT_EQ(stat(path(file).c_str(), &info), 0) << file;
        return info.st_mode & 07777;
    };
    for (const mode_t mask : {022, 077, 002}) {
        SCOPED_TRACE(mask);
        fs::remove(path("new.c"));
        const auto r =
            pindrel({"--output=" + path("new.c"), png}, {.before_exec = [mask] { umask(mask); }});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(mode("new.c"), 0666 & ~mask);
    }
    write_file("kept.c", "");
    chmod(path("kept.c").c_str(), 0640);
    EXPECT_EQ(pindrel({"--output=" + path("kept.c"), png}).exit_status, 0);
    EXPECT_EQ(mode("kept.c"), 0640u);
    fs::create_directory(path("res"));
    write_file("res/real.c", "");
    fs::create_symlink("res/real.c", path("link.c"));
    EXPECT_EQ(pindrel({"--output=" + path("link.c"), png, "art"}).exit_status, 0);
    EXPECT_TRUE(fs::is_symlink(path("link.c")));
    EXPECT_EQ(read(path("res/real.c")), pindrel({png, "art"}).out);
}

// What is not a regular file is written into, and stays what it was: a device, a FIFO with a
// reader, a link to the run's own standard output (a pipe). Each made in the test's folder,
// never the system's own.
TEST_F(Outputs, WhatIsNotARegularFileIsWrittenInto) {
    if (on_windows()) {
        GTEST_SKIP() << "Windows has no FIFOs or device files (NUL: WindowsDevicesAreWrittenInto)";
    }
    const std::string png = write_png("art.png", 8, 8, pattern(8, 8));
    const std::string source = pindrel({png, "art"}).out;
    // The header as a regular file of the FIFO's name gets it (its guard comes from the name).
    fs::create_directory(path("regular"));
    ASSERT_EQ(pindrel({"--header=" + path("regular/fifo"), png, "art"}).exit_status, 0);
    const std::string header = read(path("regular/fifo"));
    const auto kind = [this](const std::string& file) {
        struct stat info {};
        EXPECT_EQ(lstat(path(file).c_str(), &info), 0) << file;
        return info.st_mode & S_IFMT;
    };
    // A copy of the null device, where the test may make one (as root).
    if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        for (const std::string option : {"--output=", "--header="}) {
            const auto r = pindrel({option + path("null"), png, "art"});
            EXPECT_EQ(r.exit_status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, option == "--output=" ? "" : source);
            EXPECT_EQ(kind("null"), static_cast<mode_t>(S_IFCHR)) << option;
        }
    }
    // A FIFO, read meanwhile: the reader gets the whole text. A second name for it lets the
    // test release a reader that the run never wrote to, whatever the run did to the first.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0666), 0);
    fs::create_hard_link(path("fifo"), path("fifo-too"));
    const auto release = [this](std::thread& reader) {
        const int spare = open(path("fifo-too").c_str(), O_WRONLY | O_NONBLOCK);
        if (spare >= 0) {
            close(spare);
        }
        reader.join();
    };
    const struct {
        std::vector<std::string> args;
        std::string expected;
    } fifo_cases[] = {
        {{"--output=" + path("fifo"), "--header=" + path("h2"), png, "art"}, source},
        {{"--output=" + path("h2"), "--header=" + path("fifo"), png, "art"}, header},
        {{"--tiles-file=" + path("fifo"), png, "art"}, [&] {
             const auto tiles = model::joined(model::tiles_of(pattern(8, 8), 8, 8));
             return std::string(tiles.begin(), tiles.end());
         }()},
    };
    for (const auto& c : fifo_cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string got;
        std::thread reader([&] { got = read(path("fifo")); });
        const auto r = pindrel(c.args);
        release(reader);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(kind("fifo"), static_cast<mode_t>(S_IFIFO));
        fs::remove(path("h2"));
    }
    // A link to the run's own standard output, a pipe: the text reaches the pipe.
    fs::create_symlink("/proc/self/fd/1", path("stdout"));
    const auto r = pindrel({"--output=" + path("stdout"), png, "art"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, source);
    EXPECT_EQ(kind("stdout"), static_cast<mode_t>(S_IFLNK));
    // A refusal opens the FIFO, and writes nothing into it.
    bytes five = pattern(8, 8);
    five.back() = 1;
    const std::string refused = write_png("five.png", 8, 8, five);
    std::string got = "unread";
    std::thread reader([&] { got = read(path("fifo")); });
    expect_failure(pindrel({"--output=" + path("fifo"), refused}), colors_message);
    release(reader);
    EXPECT_EQ(got, "");
    EXPECT_EQ(kind("fifo"), static_cast<mode_t>(S_IFIFO));
}

TEST_F(Outputs, WindowsDevicesAreWrittenInto) {
    if (!on_windows()) {
        GTEST_SKIP() << "NUL is Windows' null device";
    }
    const std::string png = write_png("art.png", 8, 8, pattern(8, 8));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (const std::string option : {"--output=NUL", "--header=NUL", "--output=nul"}) {
        const auto r = pindrel({option, png, "art"});
        EXPECT_EQ(r.exit_status, 0) << option << r.err;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(listing(), (std::set<std::string>{"art.png"})) << "no file named NUL";
}

// A folder, a missing folder: the path and the reason, and nothing changed.
TEST_F(Outputs, WhereAFileCannotBeWrittenTheMessageSaysWhy) {
    const std::string png = write_png("art.png", 8, 8, pattern(8, 8));
    fs::create_directory(path("folder"));
    write_file("plain", "kept\n");
    const std::set<std::string> before = listing();
    const auto message = [](const std::string& file, const std::string& reason) {
        return "(;^_^) Oopsie! Unable to write the output: " + file + " (" + reason + ").\n";
    };
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--output=" + path("folder"), png}, message(path("folder"), "Is a directory")},
        {{"--header=" + path("folder"), png}, message(path("folder"), "Is a directory")},
        {{"--output=" + path("nothere/art.c"), png},
         message(path("nothere/art.c"), "No such file or directory")},
        {{"--output=" + path("plain"), "--header=" + path("nothere/art.h"), png},
         message(path("nothere/art.h"), "No such file or directory")},
        {{"--output=" + path("plain/art.c"), png},
         message(path("plain/art.c"), on_windows() ? "No such file or directory" : "Not a directory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        expect_failure(pindrel(c.args), c.message);
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(read(path("plain")), "kept\n");
    }
}

// --bank=N: the same arrays, after the bank's pragma, the header its macros come from and the
// bank's reference; the header declares the reference.
TEST_F(Outputs, BankedSources) {
    const bytes grey = scene();
    const std::string png = write_png("scene.png", 24, 16, grey);
    const auto mapped = model::mapped_from(model::tiles_of(grey, 24, 16), 0);
    const std::string arrays = model::c_array("scene_tiles", model::joined(mapped.tiles)) +
                               model::c_array("scene_map", mapped.map, 3);
    for (const int bank : {1, 7, 255}) {
        SCOPED_TRACE(bank);
        const auto r = pindrel({"--bank=" + std::to_string(bank), "--map",
                                "--header=" + path("scene.h"), png});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out, "#pragma bank " + std::to_string(bank) +
                             "\n\n#include <gb/gb.h>\n\nBANKREF(scene_tiles)\n\n" + arrays);
        EXPECT_EQ(read(path("scene.h")),
                  "#ifndef PINDREL_SCENE_TILES_H\n#define PINDREL_SCENE_TILES_H\n\n#include <gb/gb.h>\n\n"
                  "#define SCENE_TILES_COUNT 5\n#define SCENE_TILES_START 0\n"
                  "#define SCENE_MAP_WIDTH 3\n#define SCENE_MAP_HEIGHT 2\n"
                  "#define SCENE_MAP_FIRST_TILE 0\n\nBANKREF_EXTERN(scene_tiles)\n\n"
                  "extern const unsigned char scene_tiles[80];\n"
                  "extern const unsigned char scene_map[6];\n\n#endif\n");
    }
    // A sprite sheet: the pragma first, then both headers; a name <gb/gb.h> declares is misuse
    // only in a banked source.
    const auto sheet = pindrel({"--bank=2", "--metasprites=8x8", png, "walk"});
    EXPECT_EQ(sheet.exit_status, 0) << sheet.err;
    EXPECT_TRUE(sheet.out.starts_with("#pragma bank 2\n\n#include <gb/gb.h>\n"
                                      "#include <gb/metasprites.h>\n\nBANKREF(walk)\n\n"
                                      "const unsigned char walk[] = {\n"))
        << sheet.out;
    EXPECT_EQ(pindrel({png, "joypad"}).exit_status, 0);
    for (const std::string name : {"joypad", "set_bkg_data", "LCDC_REG", "UBYTE", "uint8_t"}) {
        expect_misuse(pindrel({"--bank=1", png, name}),
                      "(;^_^) Oopsie! The name \"" + name +
                          "\" is one that <gb/gb.h> declares, which a banked source includes.\n");
    }
}

// Raw files: the tiles' and the map's bytes exactly as the arrays' values, written as --output
// writes (whole, all of a run's files or none); with only raw files asked for, nothing on
// standard output.
TEST_F(Outputs, RawFiles) {
    const bytes grey = scene();
    const std::string png = write_png("scene.png", 24, 16, grey);
    const auto tiles = model::tiles_of(grey, 24, 16);
    const auto mapped = model::mapped_from(tiles, 0);
    const auto as_text = [](const bytes& values) { return std::string(values.begin(), values.end()); };
    const std::string plain = model::c_array("scene_tiles", model::joined(tiles));
    const struct {
        std::vector<std::string> args;
        std::string out;
        std::string tiles;
        std::string map; // none when empty
    } cases[] = {
        {{"--tiles-file=" + path("t.2bpp")}, "", as_text(model::joined(tiles)), ""},
        {{"--map", "--tiles-file=" + path("t.2bpp"), "--map-file=" + path("t.tilemap")},
         "",
         as_text(model::joined(mapped.tiles)),
         as_text(mapped.map)},
        {{"--map", "--first-tile=9", "--map-file=" + path("t.tilemap")},
         "",
         "",
         as_text(model::mapped_from(tiles, 9).map)},
        {{"--tiles-file=" + path("t.2bpp"), "--output=" + path("out.c")},
         "",
         as_text(model::joined(tiles)),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        for (const char* file : {"t.2bpp", "t.tilemap", "out.c"}) {
            fs::remove(path(file));
        }
        auto args = c.args;
        args.push_back(png);
        const auto r = pindrel(args);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(fs::exists(path("t.2bpp")) ? read(path("t.2bpp")) : "", c.tiles);
        EXPECT_EQ(fs::exists(path("t.tilemap")) ? read(path("t.tilemap")) : "", c.map);
        if (fs::exists(path("out.c"))) {
            EXPECT_EQ(read(path("out.c")), plain);
        }
    }
    // 1 bit a pixel: 8 bytes a tile, as the array.
    const bytes two = [] {
        bytes g = pattern(16, 8);
        for (auto& v : g) {
            v = v > 100 ? 255 : 0;
        }
        return g;
    }();
    ASSERT_EQ(pindrel({"--1bpp", "--tiles-file=" + path("t.1bpp"),
                       write_png("two.png", 16, 8, two)})
                  .exit_status,
              0);
    EXPECT_EQ(read(path("t.1bpp")), as_text(model::joined(model::one_bit(model::tiles_of(two, 16, 8)))));
    // A refusal leaves the old files as they were, and nothing beside them.
    write_file("t.2bpp", "old tiles");
    write_file("t.tilemap", "old map");
    bytes five = grey;
    five.back() = 1;
    const std::string refused = write_png("five.png", 24, 16, five);
    const std::set<std::string> with_five = listing();
    expect_failure(pindrel({"--map", "--tiles-file=" + path("t.2bpp"),
                            "--map-file=" + path("t.tilemap"), refused}),
                   colors_message);
    EXPECT_EQ(read(path("t.2bpp")), "old tiles");
    EXPECT_EQ(read(path("t.tilemap")), "old map");
    EXPECT_EQ(listing(), with_five);
    // One file that cannot be written: none of them is.
    expect_failure(pindrel({"--map", "--tiles-file=" + path("t.2bpp"),
                            "--map-file=" + path("nothere/t.tilemap"), png}),
                   "(;^_^) Oopsie! Unable to write the output: " + path("nothere/t.tilemap") +
                       " (No such file or directory).\n");
    EXPECT_EQ(read(path("t.2bpp")), "old tiles");
    EXPECT_EQ(listing(), with_five);
}

TEST_F(Outputs, MisuseOfTheFilesAndTheHeadersNames) {
    const std::string png = write_png("title.png", 8, 8, pattern(8, 8));
    const auto bank_message = [](const std::string& word) {
        return "(;^_^) Oopsie! The option " + word +
               " takes a bank from 1 to 255 (255: the one GBDK's bank packer chooses).\n";
    };
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--output=", png}, "(;^_^) Oopsie! The option --output needs a value.\n"},
        {{"--header", png}, "(;^_^) Oopsie! The option --header needs a value.\n"},
        {{"--output=a.c", "--header=a.c", png},
         "(;^_^) Oopsie! The options --output and --header name the same file, a.c.\n"},
        {{"--map", "--tiles-file=t", "--map-file=t", png},
         "(;^_^) Oopsie! The options --tiles-file and --map-file name the same file, t.\n"},
        {{"--tiles-file=a.c", "--output=a.c", png},
         "(;^_^) Oopsie! The options --output and --tiles-file name the same file, a.c.\n"},
        {{"--map-file=t.tilemap", png}, "(;^_^) Oopsie! The option --map-file needs --map.\n"},
        {{"--tiles-file", png}, "(;^_^) Oopsie! The option --tiles-file needs a value.\n"},
        {{"--bank", png}, "(;^_^) Oopsie! The option --bank needs a value.\n"},
        {{"--bank=0", png}, bank_message("--bank=0")},
        {{"--bank=256", png}, bank_message("--bank=256")},
        {{"--bank=-1", png}, bank_message("--bank=-1")},
        {{"--bank=x", png}, bank_message("--bank=x")},
        {{"--bank=", png}, bank_message("--bank=")},
        {{"--bank=0255", png}, bank_message("--bank=0255")},
        {{"--header=title.h", "--map=PINDREL_HERO_H", png, "hero"},
         "(;^_^) Oopsie! The name \"PINDREL_HERO_H\" is one the header defines as a macro.\n"},
        {{"--header=title.h", png, "TITLE_H"}, ""}, // the guard is not the file's name
        {{"--header=title.h", "--map=HERO_COUNT", png, "hero"},
         "(;^_^) Oopsie! The name \"HERO_COUNT\" is one the header defines as a macro.\n"},
        {{"--header=x.h", "--map=A_WIDTH", png, "a"}, ""}, // A_WIDTH is the map's own width
        {{"--version=2"}, "(;^_^) Oopsie! The option --version takes no value.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ASSERT_EQ(chdir(dir.c_str()), 0);
        const auto r = pindrel(c.args);
        if (c.message.empty()) {
            EXPECT_EQ(r.exit_status, 0) << r.err;
            continue;
        }
        expect_misuse(r, c.message);
    }
    // A value given as the next word: the note shows where it goes.
    const std::string value_note = "(;^_^) Note: a value goes after =, as in ";
    expect_misuse(pindrel({"--bank", "255", png}),
                  "(;^_^) Oopsie! The option --bank needs a value.\n", value_note + "--bank=255.\n");
    expect_misuse(pindrel({"--map", "--output", "out.c", png}),
                  "(;^_^) Oopsie! The option --output needs a value.\n",
                  value_note + "--output=out.c.\n");
    for (const auto& args : {std::vector<std::string>{"--output=", "out.c", png},
                             std::vector<std::string>{"--output", "--map", png},
                             std::vector<std::string>{"--output", "--", png}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        expect_misuse(pindrel(args), "(;^_^) Oopsie! The option --output needs a value.\n", "");
    }
    // The guard is made from the array's name, not the file's (a game's own title.h guards
    // with TITLE_H), and is never a name C reserves: no "_" and a capital first, no "__".
    for (const auto& [name, guard] :
         std::vector<std::pair<std::string, std::string>>{{"title_tiles", "PINDREL_TITLE_TILES_H"},
                                                          {"t", "PINDREL_T_H"},
                                                          {"_1x_tiles", "PINDREL_1X_TILES_H"},
                                                          {"Hero__Tiles_", "PINDREL_HERO_TILES_H"},
                                                          {"_x", "PINDREL_X_H"}}) {
        SCOPED_TRACE(name);
        fs::create_directories(path("res"));
        const auto r = pindrel({"--header=" + path("res/title.h"), png, name});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_TRUE(read(path("res/title.h")).starts_with("#ifndef " + guard + "\n#define " + guard + "\n"))
            << read(path("res/title.h"));
    }
}

TEST_F(Outputs, TheVersion) {
    const auto r = pindrel({"--version"});
    EXPECT_EQ(r.out, "pindrel " PINDREL_VERSION " (stb_image " PINDREL_STB_VERSION ")\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
}

} // namespace

namespace {

class Identity : public Outputs {};

// An output that is the image or the tileset, by any spelling or a hard link, is misuse, told
// before anything is read or written: the input kept byte for byte, nothing made beside it.
TEST_F(Identity, AnOutputNeverReplacesAnInput) {
    const std::string png = write_png("hero.png", 8, 8, pattern(8, 8));
    const std::string tileset = write_png("ts.png", 8, 8, pattern(8, 8));
    const std::string level = write_png("level.png", 16, 8, pattern(16, 8));
    fs::create_directory(path("sub"));
    fs::create_hard_link(png, path("hard.png"));
    const std::string kept_image = read(png);
    const std::string kept_tileset = read(tileset);
    const auto before = listing();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (const std::string option : {"--output=", "--header=", "--tiles-file=", "--rom="}) {
        for (const std::string& spelling :
             {path("hero.png"), std::string("./hero.png"), std::string("sub/../hero.png"),
              path("hard.png")}) {
            SCOPED_TRACE(option + spelling);
            expect_misuse(pindrel({option + spelling, "hero.png"}),
                          "(;^_^) Oopsie! The option " + option + spelling +
                              " names the image it converts, hero.png: an output never "
                              "replaces an input.\n",
                          "");
            EXPECT_EQ(read(png), kept_image);
            EXPECT_EQ(listing(), before);
        }
    }
    for (const std::string option : {"--output=", "--map-file="}) {
        SCOPED_TRACE(option);
        expect_misuse(pindrel({"--map", "--tileset=ts.png", option + "./ts.png", "level.png"}),
                      "(;^_^) Oopsie! The option " + option +
                          "./ts.png names the tileset, ts.png: an output never replaces an "
                          "input.\n");
        EXPECT_EQ(read(tileset), kept_tileset);
        EXPECT_EQ(listing(), before);
    }
    // Standard input has no path: an output of any name is no input.
    const auto r = pindrel({"--output=hero.c", "-"}, {.input = kept_image});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(read(path("hero.c")), pindrel({png, "image_tiles"}).out);
}

// Two outputs that are one file, by any spelling, a hard link or a link, are misuse before
// anything is written, whether the file is there or not yet.
TEST_F(Identity, OneFileIsOneOutput) {
    const std::string png = write_png("art.png", 8, 8, pattern(8, 8));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const auto same = [](const std::string& a, const std::string& b, const std::string& file) {
        return "(;^_^) Oopsie! The options " + a + " and " + b + " name the same file, " + file +
               ".\n";
    };
    expect_misuse(pindrel({"--output=y.c", "--header=./y.c", "art.png"}),
                  same("--output", "--header", "y.c"));
    fs::create_directory(path("sub"));
    expect_misuse(pindrel({"--tiles-file=sub/../t.2bpp", "--rom=t.2bpp", "art.png"}),
                  same("--tiles-file", "--rom", "sub/../t.2bpp"));
    EXPECT_EQ(listing(), (std::set<std::string>{"art.png", "sub"}));
    // Windows tells names apart in one case of every letter, files not made yet included.
    if (on_windows()) {
        expect_misuse(pindrel({"--output=Y.c", "--header=sub/../y.C", "art.png"}),
                      same("--output", "--header", "Y.c"));
        EXPECT_EQ(listing(), (std::set<std::string>{"art.png", "sub"}));
    }
    write_file("y.c", "kept");
    fs::create_hard_link(path("y.c"), path("hard.c"));
    expect_misuse(pindrel({"--output=y.c", "--header=hard.c", "art.png"}),
                  same("--output", "--header", "y.c"));
    if (!on_windows()) { // a link, made as POSIX makes it
        fs::create_symlink("y.c", path("link.c"));
        expect_misuse(pindrel({"--output=link.c", "--tiles-file=" + path("y.c"), "art.png"}),
                      same("--output", "--tiles-file", "link.c"));
        fs::create_symlink("none.c", path("dangling.c"));
        expect_misuse(pindrel({"--output=none.c", "--header=dangling.c", "art.png"}),
                      same("--output", "--header", "none.c"));
    }
    EXPECT_EQ(read(path("y.c")), "kept");
    EXPECT_FALSE(fs::exists(path("none.c")));
    // What is not a regular file may be named twice, by two spellings: both are written into.
    if (!on_windows()) {
        fs::create_symlink("/dev/null", path("null"));
        const auto r = pindrel({"--output=/dev/null", "--header=" + path("null"), "art.png"});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(path("null")));
    }
}

// A link to a file not made yet is followed, as a shell's `>` follows it: the file is made, the
// link kept.
TEST_F(Identity, ALinkToAFileNotMadeYetMakesIt) {
    if (on_windows()) {
        GTEST_SKIP() << "links are POSIX's";
    }
    const std::string png = write_png("art.png", 8, 8, pattern(8, 8));
    fs::create_directory(path("res"));
    fs::create_symlink("res/real.c", path("lnk.c"));
    fs::create_symlink("real.h", path("res/lnk.h"));
    const auto r = pindrel({"--output=" + path("lnk.c"), "--header=" + path("res/lnk.h"), png});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(path("lnk.c")));
    EXPECT_TRUE(fs::is_symlink(path("res/lnk.h")));
    EXPECT_EQ(read(path("res/real.c")), pindrel({png}).out);
    EXPECT_TRUE(read(path("res/real.h")).starts_with("#ifndef PINDREL_ART_TILES_H\n"));
    EXPECT_EQ(listing(), (std::set<std::string>{"art.png", "lnk.c", "res"}));
}

// With a bank, the source's arrays together fit its 16 KB, or the run is refused, saying their
// size, and writes nothing; without one, nothing changes.
TEST_F(Identity, ABankHolds16KB) {
    // One tile, white, and a map of 1023 x 16 cells: 16 + 16368 bytes, all a bank holds; of
    // 2047 x 8 cells, 8 bytes more than it holds.
    const std::string fits = write_png("fits.png", 8184, 128, bytes(8184 * 128, 255));
    const std::string over = write_png("over.png", 16376, 64, bytes(16376 * 64, 255));
    const auto r = pindrel({"--bank=3", "--map", "--output=" + path("fits.c"), fits});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    expect_failure(pindrel({"--bank=255", "--map", "--output=" + path("over.c"), over}),
                   "(;^_^) Oopsie! The arrays take 16392 bytes; a bank holds 16384 "
                   "(--bank=255).\n",
                   "");
    EXPECT_FALSE(fs::exists(path("over.c")));
    EXPECT_EQ(pindrel({"--map", "--output=" + path("over.c"), over}).exit_status, 0);
    // The tables of a sheet and its palettes count at their types' sizes: a metasprite item
    // four bytes, a pointer two, a colour two. 2048 frames of 8 x 8 in black and white, each a
    // tile of the frame's number's low byte in its bits (that of 0, all white, is left out): 255
    // tiles of 16 bytes; 2040 frames of an item and the end, 8 of the end alone; 2048 pointers;
    // a palette of 4 colours.
    bytes sheet(16384 * 8);
    for (std::size_t p = 0; p < sheet.size(); ++p) {
        const std::size_t x = p % 16384;
        const std::size_t bit = (x % 8 + p / 16384) % 8;
        sheet[p] = (x / 8 % 256 >> bit & 1) != 0 ? 0 : 255;
    }
    const std::string frames = write_png("frames.png", 16384, 8, sheet);
    expect_failure(pindrel({"--bank=1", "--cgb", "--metasprites=8x8", frames}),
                   "(;^_^) Oopsie! The arrays take " +
                       std::to_string(255 * 16 + 2040 * 2 * 4 + 8 * 4 + 2048 * 2 + 4 * 2) +
                       " bytes; a bank holds 16384 (--bank=1).\n",
                   "");
}

} // namespace
