// Runs the built tool on images made here or committed under fixtures/ and checks standard
// output, standard error and the exit status exactly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>

#include <stb_image_write.h>

#include "support/cli.h"
#include "support/model.h"

namespace {

using namespace cli;
namespace fs = std::filesystem;

class Cli : public temp_dir_test {};

const std::string help_text = [] {
    const char* lines[] = {
        "############     pindrel     ############",
        "            ###############################",
        "",
        "Uses stb_image.h to decode an image to greyscale and then",
        "converts the pixel data into a 'GameBoy Developer Kit'-",
        "compatible format (4 colors, 2 bits per pixel)",
        "",
        "USAGE:",
        "\t((  program_name  image_file  variable_name  ))",
        "\t[  pindrel flower.png flower_tiles  ]",
        "\t[  pindrel info  ]  or  [  pindrel help  ]",
        "\t[  pindrel flower.png flower_tiles >> my_file.c  ]",
        "",
        "Input image:",
        "\ttype:\tall supported by stb_image.h (only PNG tested)",
        "\t\t\t(JPEG PNG TGA BMP PSD GIF* HDR PIC PNM)",
        "\t\t\t(* of an animated GIF, the first frame)",
        "\twidth:\tmultiple of 8 (8, 16, 32, 256...)",
        "\theight:\tmultiple of 8 (8, 16, 32, 256...)",
        "\tformat:\t8x8 px tiles, read left->right top->bottom",
        "Output:",
        "\tGBDK-2020-compatible format (const unsigned char[])",
        "\tarray with hex pairs that form the 16 bytes of each 8x8",
        "\ttile. Each pair's bit tuples form a 4 color encoding.",
    };
    std::string text;
    for (const char* line : lines) {
        text.append(line).append("\n");
    }
    return text;
}();

// Every way of asking for help gives the help text and, after a blank line, the options.
void expect_help(const process_result& r) {
    EXPECT_TRUE(r.out.starts_with(help_text + "\nOptions, before the image")) << r.out;
    EXPECT_TRUE(r.out.ends_with("\t--help, -h\tthis text and these options\n")) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, HelpForms) {
    const std::vector<std::string> forms[] = {{}, {"info"}, {"help"}, {"--help"}, {"-h"}};
    for (const auto& args : forms) {
        SCOPED_TRACE(testing::PrintToString(args));
        const auto r = pindrel(args);
        expect_help(r);
        EXPECT_EQ(r.exit_status, 0);
    }
}

// Misuse never writes the help where a C source may be going: standard output stays empty.
TEST_F(Cli, WrongCountsAndWordsAreMisuse) {
    const std::string after = "(;^_^) Oopsie! The option %s comes after the image: options go "
                              "before the image.\n";
    const auto option_after = [&after](const std::string& option) {
        return after.substr(0, after.find("%s")) + option + after.substr(after.find("%s") + 2);
    };
    const std::string too_many = "(;^_^) Oopsie! Too many arguments: the options, then an image "
                                 "and at most one name (pindrel --help lists them).\n";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"a.png", "name", "extra"}, too_many},
        {{"info", "help", "x", "y"}, too_many},
        {{"--map", "a.png", "b", "c"}, too_many},
        {{"hero.png", "hero_tiles", "--transparent"}, option_after("--transparent")},
        {{"hero.png", "hero_tiles", "x", "-t"}, option_after("-t")},
        {{"hero.png", "--transparent"},
         "(;^_^) Oopsie! The name \"--transparent\" is an option: options go before the "
         "image.\n"},
        {{"hero.png", "-t"},
         "(;^_^) Oopsie! The name \"-t\" is an option: options go before the image.\n"},
        {{"-o", "hero.c", "hero.png"}, "(;^_^) Oopsie! Unknown option -o.\n"},
        {{"-h", "hero.png"}, "(;^_^) Oopsie! Unknown option -h.\n"},
        {{"--version", "extra"}, "(;^_^) Oopsie! The option --version goes alone.\n"},
        {{"--map", "--version"}, "(;^_^) Oopsie! The option --version goes alone.\n"},
        {{"--help", "hero.png"}, "(;^_^) Oopsie! The option --help goes alone.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        expect_misuse(pindrel(c.args), c.message);
    }
}

TEST_F(Cli, EmptyArgumentVectorGetsTheHelpText) {
    if (on_windows()) {
        GTEST_SKIP() << "Windows programs always have a command line";
    }
    // Recent Linux kernels hand such a program an empty argv[0], older ones none at all; either
    // way it must not read past the vector.
    const auto r = pindrel({}, {.empty_argv = true});
    expect_help(r);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.signal, 0);
}

TEST_F(Cli, KeywordLookalikesAreImagePaths) {
    for (const std::string arg : {"INFO", "Info", "helpme", "inf", "information", "hel", ""}) {
        SCOPED_TRACE(arg);
        expect_failure(pindrel({arg}), open_message(arg));
    }
    // With a name, the first argument is always the image, even when it reads "help".
    expect_failure(pindrel({"help", "tiles"}), open_message("help"));
    expect_failure(pindrel({"info", "tiles"}), open_message("info"));
}

TEST_F(Cli, UndecodableFiles) {
    const bytes grey = pattern(8, 8);
    const std::string png = read(write_png("good.png", 8, 8, grey));
    fs::create_directory(path("folder.png"));
    const std::string cases[] = {
        path("missing.png"),
        write_file("text.png", "this is not an image\n"),
        write_file("empty.png", ""),
        write_file("truncated.png", png.substr(0, png.size() / 2)),
        write_file("header-only.png", png.substr(0, 33)),
        path("folder.png"),
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file);
        expect_failure(pindrel({file, "tiles"}), open_message(file));
    }
}

// The size is told first, with a note of the size the image has and the nearest whole tiles.
TEST_F(Cli, SizeChecksComeInOrderBeforeTheColors) {
    const struct {
        int width;
        int height;
        const std::string& message;
        std::string sizes; // the note's words after "the image is "
    } cases[] = {
        {12, 8, width_message, "12x8 pixels: 8 or 16 wide"},
        {12, 12, width_message, "12x12 pixels: 8 or 16 wide"},
        {8, 12, height_message, "8x12 pixels: 8 or 16 high"},
        {1, 1, width_message, "1x1 pixels: 8 wide"},
        {8, 7, height_message, "8x7 pixels: 8 high"},
        {9, 16, width_message, "9x16 pixels: 8 or 16 wide"},
        {162, 8, width_message, "162x8 pixels: 160 or 168 wide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        bytes grey(static_cast<std::size_t>(c.width * c.height));
        for (std::size_t i = 0; i < grey.size(); ++i) {
            grey[i] = static_cast<std::uint8_t>(i * 40); // many levels too: size is told first
        }
        expect_failure(pindrel({write_png("odd.png", c.width, c.height, grey), "t"}), c.message,
                       "(;^_^) Note: the image is " + c.sizes + " would be whole tiles.\n");
    }
}

// More greys than four: how many, and where the first pixel of the fifth is, by its column and
// row, with its grey; of see-through art, the opaque greys past three.
TEST_F(Cli, TooManyColors) {
    bytes five = pattern(16, 8);
    five.back() = 1; // a fifth level in the very last pixel
    expect_failure(pindrel({write_png("five.png", 16, 8, five), "t"}), colors_message,
                   "(;^_^) Note: the image holds 5 greys; the fifth first appears at 15,7 (grey "
                   "1).\n");

    bytes ramp(64);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<std::uint8_t>(63 - i);
    }
    expect_failure(pindrel({write_png("ramp.png", 8, 8, ramp), "t"}), colors_message,
                   "(;^_^) Note: the image holds 64 greys; the fifth first appears at 4,0 (grey "
                   "59).\n");

    // Grey and alpha: the see-through pixels' greys are not counted.
    bytes sprite;
    for (int p = 0; p < 64; ++p) {
        const bool clear = p < 8;
        sprite.push_back(static_cast<std::uint8_t>(clear ? 7 : p < 40 ? 255 - p / 8 * 40 : 20));
        sprite.push_back(clear ? 0 : 255);
    }
    expect_failure(pindrel({"--transparent", write_png("sprite.png", 8, 8, sprite, 2), "t"}),
                   "(;^_^) Oopsie! The image has more than 3 opaque colors (color 0 is "
                   "see-through).\n",
                   "(;^_^) Note: the image holds 5 opaque greys; the fourth first appears at 0,4 "
                   "(grey 95).\n");
}

// Colour art refused in greys says that the Game Boy Color converts it, where it does; where it
// does not (a tile of more colours than a palette holds), the greys are told.
TEST_F(Cli, ColourArtRefusedInGreysNamesTheGameBoyColor) {
    const bytes colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0},
                             {0, 255, 255}, {255, 0, 255}, {0, 0, 0}};
    // Each tile of one colour, seven of them.
    bytes seven;
    for (int p = 0; p < 56 * 8; ++p) {
        const auto& c = colours[p % 56 / 8];
        seven.insert(seven.end(), c.begin(), c.end());
    }
    const std::string png = write_png("seven.png", 56, 8, seven, 3);
    expect_failure(pindrel({png, "t"}), colors_message,
                   "(;^_^) Note: it fits the Game Boy Color: --cgb converts it.\n");
    EXPECT_EQ(pindrel({"--cgb", png, "t"}).exit_status, 0);
    // With the options asked for, here a map: --cgb converts it with them.
    expect_failure(pindrel({"--map", png, "t"}), colors_message,
                   "(;^_^) Note: it fits the Game Boy Color: --cgb converts it.\n");
    // One tile of the seven colours: no palette holds it.
    bytes crowded;
    for (int p = 0; p < 64; ++p) {
        const auto& c = colours[p % 7];
        crowded.insert(crowded.end(), c.begin(), c.end());
    }
    expect_failure(pindrel({write_png("crowded.png", 8, 8, crowded, 3), "t"}), colors_message,
                   "(;^_^) Note: the image holds 7 greys; the fifth first appears at 4,0 (grey "
                   "178).\n");
    // Five greys in colour's clothes (each channel alike): no colour, the greys told.
    bytes greys;
    for (int p = 0; p < 64; ++p) {
        greys.insert(greys.end(), 3, static_cast<std::uint8_t>(p % 5 * 60));
    }
    expect_failure(pindrel({write_png("greys.png", 8, 8, greys, 3), "t"}), colors_message,
                   "(;^_^) Note: the image holds 5 greys; the fifth first appears at 4,0 (grey "
                   "240).\n");
}

TEST_F(Cli, BlackAndWhiteExactText) {
    bytes grey(16 * 8);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        grey[i] = (i % 16) < 8 ? 255 : 0; // left tile white, right tile black
    }
    const auto r = pindrel({write_png("bw.png", 16, 8, grey), "tiles"});
    EXPECT_EQ(r.out, "const unsigned char tiles[] = {\n"
                     "\t0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,\n"
                     "\t0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,\n"
                     "\t0xFF,0x00,0xFF,0x00,0xFF,0x00,0xFF,0x00,\n"
                     "\t0xFF,0x00,0xFF,0x00,0xFF,0x00,0xFF,0x00\n"
                     "};\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
}

// Formats the decoder reads and the test can write itself.
TEST_F(Cli, FormatsWrittenAtRunTime) {
    const int w = 16;
    const int h = 16;
    const bytes grey = pattern(w, h);
    // JPEG is lossy: flat 8x8 blocks aligned with its own blocks come back exact.
    bytes blocks(w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            blocks[y * w + x] = static_cast<std::uint8_t>(greys[(x / 8 + 2 * (y / 8)) % 4]);
        }
    }
    bytes rgb;
    for (auto g : grey) {
        rgb.insert(rgb.end(), {g, g, g});
    }
    // Radiance values whose tone-mapped greys keep the pattern's brightness order.
    std::vector<float> radiance;
    for (auto g : grey) {
        radiance.push_back(static_cast<float>(g) / 255.0f);
    }

    const struct {
        const char* file;
        std::function<void(const std::string&)> write;
        const bytes& expected;
    } cases[] = {
        {"grey.png", [&](auto& p) { stbi_write_png(p.c_str(), w, h, 1, grey.data(), w); }, grey},
        {"rgb.png", [&](auto& p) { stbi_write_png(p.c_str(), w, h, 3, rgb.data(), w * 3); }, grey},
        {"grey.bmp", [&](auto& p) { stbi_write_bmp(p.c_str(), w, h, 1, grey.data()); }, grey},
        {"grey.tga", [&](auto& p) { stbi_write_tga(p.c_str(), w, h, 1, grey.data()); }, grey},
        {"blocks.jpg", [&](auto& p) { stbi_write_jpg(p.c_str(), w, h, 1, blocks.data(), 100); },
         blocks},
        {"grey.hdr", [&](auto& p) { stbi_write_hdr(p.c_str(), w, h, 1, radiance.data()); }, grey},
        {"grey.pgm",
         [&](auto& p) {
             std::ofstream(p, std::ios::binary) << "P5\n# comment\n16 16\n255\n"
                                                << std::string(grey.begin(), grey.end());
         },
         grey},
        // 16-bit samples, big-endian: each grey g as g * 257, so its high byte is g.
        {"grey16.pgm",
         [&](auto& p) {
             std::ofstream out(p, std::ios::binary);
             out << "P5\n16 16\n65535\n";
             for (auto g : grey) {
                 out << static_cast<char>(g) << static_cast<char>(g);
             }
         },
         grey},
        {"rgb16.ppm",
         [&](auto& p) {
             std::ofstream out(p, std::ios::binary);
             out << "P6\n16 16\n65535\n";
             for (auto g : grey) {
                 for (int i = 0; i < 6; ++i) {
                     out << static_cast<char>(g);
                 }
             }
         },
         grey},
        {"rgb.ppm",
         [&](auto& p) {
             std::ofstream(p, std::ios::binary) << "P6 16 16 255\n"
                                                << std::string(rgb.begin(), rgb.end());
         },
         grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        c.write(path(c.file));
        expect_converted(pindrel({path(c.file), "tiles"}), "tiles", c.expected, w, h);
    }
}

// Formats written by scripts/make-fixtures: all hold the 16x8 pattern.
TEST_F(Cli, CommittedFixtures) {
    const bytes grey = pattern(16, 8);
    for (const char* file : {"grey4.gif", "frames.gif", "grey4.psd", "grey4.pic", "grey4-16bit.png",
                             "grey4-palette.png"}) {
        SCOPED_TRACE(file);
        expect_converted(pindrel({fixtures_dir + "/" + file, "tiles"}), "tiles", grey, 16, 8);
    }
}

TEST_F(Cli, ColorsThatFoldToFourGreys) {
    // Red, green, blue and black quadrants become four distinct greys; green is the brightest.
    bytes rgb;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int quadrant = (x >= 8) + 2 * (y >= 8);
            const bytes colors[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
            rgb.insert(rgb.end(), colors[quadrant].begin(), colors[quadrant].end());
        }
    }
    const auto r = pindrel({write_png("rgb.png", 16, 16, rgb, 3), "c"});
    const auto parsed = parse_array(r.out);
    const auto indices = model::unpack_tiles(parsed.values, 16, 16);
    EXPECT_EQ(indices[0], 1);          // red
    EXPECT_EQ(indices[8], 0);          // green
    EXPECT_EQ(indices[8 * 16], 2);     // blue
    EXPECT_EQ(indices[8 * 16 + 8], 3); // black
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
}

// A name is written as typed when it makes C: a C identifier that C does not reserve. Any other
// is misuse, told before the image is read: one message naming it, status 2, nothing written.
TEST_F(Cli, NamesMustMakeC) {
    const bytes grey = pattern(8, 8);
    const std::string png = write_png("a.png", 8, 8, grey);
    for (const std::string name : {"tiles", "_1x", "Hero2", "__init___tiles", "int_tiles", "_"}) {
        SCOPED_TRACE(name);
        expect_converted(pindrel({png, name}), name, grey, 8, 8);
    }
    const auto not_c = [](const std::string& name) {
        return "(;^_^) Oopsie! The name \"" + name +
               "\" is not a C identifier (a letter or _, then letters, digits or _).\n";
    };
    const auto reserved = [](const std::string& name) {
        return "(;^_^) Oopsie! The name \"" + name + "\" is reserved in C.\n";
    };
    const auto option = [](const std::string& name) {
        return "(;^_^) Oopsie! The name \"" + name +
               "\" is an option: options go before the image.\n";
    };
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"my tiles", not_c("my tiles")},
        {"1x", not_c("1x")},
        {"a-b", not_c("a-b")},
        {"9 bad name!", not_c("9 bad name!")},
        {"caf\xc3\xa9", not_c("caf\xc3\xa9")},
        {"", not_c("")},
        {"-", not_c("-")},
        {"int", reserved("int")},
        {"_Bool", reserved("_Bool")},
        {"true", reserved("true")},
        {"__at", reserved("__at")},
        {"__SDCC_sm83", reserved("__SDCC_sm83")},
        {"NULL", reserved("NULL")},
        {"--map", option("--map")},
        {"--1bpp", option("--1bpp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& image : {png, path("missing.png")}) {
            const auto r = pindrel({image, c.name});
            expect_misuse(r, c.message);
        }
    }
}

TEST_F(Cli, OneArgumentNamesTheArrayAfterTheFile) {
    const bytes grey = pattern(8, 8);
    const struct {
        const char* file;
        const char* name;
    } cases[] = {
        {"flower.png", "flower_tiles"},
        {"sprites/hero.png", "hero_tiles"},
        {"my tiles.png", "my_tiles_tiles"},
        {"1x.png", "_1x_tiles"},
        {"a.b-c.png", "a_b_c_tiles"},
        {"noext", "noext_tiles"},
        {".png", "image_tiles"},
        {"caf\xc3\xa9.png", "caf___tiles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        expect_converted(pindrel({write_png(c.file, 8, 8, grey)}), c.name, grey, 8, 8);
    }
    // A folder written with a backslash: a folder on Windows, part of the name elsewhere.
    std::string path = write_png(on_windows() ? "art/hero.png" : "art\\hero.png", 8, 8, grey);
    path[path.rfind(on_windows() ? '/' : '\\')] = '\\';
    expect_converted(pindrel({path}), on_windows() ? "hero_tiles" : "art_hero_tiles", grey, 8, 8);
}

TEST_F(Cli, StandardInput) {
    const bytes grey = pattern(16, 8);
    const std::string png = read(write_png("in.png", 16, 8, grey));

    expect_converted(pindrel({"-", "tiles"}, {.input = png}), "tiles", grey, 16, 8);
    expect_converted(pindrel({"-"}, {.input = png}), "image_tiles", grey, 16, 8);
    expect_failure(pindrel({"-", "tiles"}, {.input = ""}), open_message("-"));
    expect_failure(pindrel({"-", "tiles"}, {.input = "not an image"}), open_message("-"));
    expect_failure(pindrel({"-", "tiles"}, {.close_input = true}), open_message("-"));

    // A file called "-" is still reachable by a path that says so.
    write_png("-", 16, 8, grey);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    expect_converted(pindrel({"./-", "tiles"}), "tiles", grey, 16, 8);
}

TEST_F(Cli, FailedWriteIsReported) {
    const std::string png = write_png("a.png", 8, 8, pattern(8, 8));
    const auto r = pindrel({png, "tiles"}, {.output_path = "/dev/full"});
    EXPECT_EQ(r.err, write_message);
    EXPECT_EQ(r.exit_status, 1);
}

// A standard output opened for reading and writing is an output: `1<>FILE`, and /dev/null as
// Node's `stdio: 'ignore'`, Python's `subprocess.DEVNULL` and service managers open it.
TEST_F(Cli, AnOutputOpenedForReadingAndWritingIsAnOutput) {
    const bytes grey = pattern(8, 8);
    const std::string png = write_png("a.png", 8, 8, grey);
    const auto devnull =
        pindrel({png, "tiles"}, {.output_path = "/dev/null", .output_read_write = true});
    EXPECT_EQ(devnull.err, "");
    EXPECT_EQ(devnull.exit_status, 0);
    const std::string file = path("out.c");
    const auto r = pindrel({png, "tiles"}, {.output_path = file, .output_read_write = true});
    EXPECT_EQ(r.exit_status, 0);
    expect_converted({read(file), r.err, r.exit_status}, "tiles", grey, 8, 8);
    if (on_node()) { // as Node's own child processes open it
        const auto ignored = run_process(
            "/usr/bin/env", {"node", "-e",
                             "process.exit(require('child_process').spawnSync(process.argv[1], "
                             "process.argv.slice(2), {stdio: 'ignore'}).status)",
                             tested().tool, png, "tiles"});
        EXPECT_EQ(ignored.exit_status, 0);
    }
}

// A closed standard output: nothing can be written. (Node opens /dev/null for reading and
// writing in place of a standard stream that its process starts without, which it cannot then
// tell from one the caller opened so: there, the array goes to /dev/null.)
TEST_F(Cli, ClosedOutputIsReported) {
    const std::string png = write_png("a.png", 8, 8, pattern(8, 8));
    const auto r = pindrel({png, "tiles"}, {.close_output = true});
    EXPECT_EQ(r.err, on_node() ? "" : write_message);
    EXPECT_EQ(r.exit_status, on_node() ? 0 : 1);
}

// A reader that goes away before the array is written (`pindrel big.png tiles | head -1`)
// ends the run without a word, with the status a shell shows for a program that SIGPIPE ends:
// the signal's own end where it is not ignored, and the same status where the run sees the
// broken pipe instead (the signal ignored, or a system without it).
TEST_F(Cli, AReaderThatGoesAwayEndsTheRunQuietly) {
    const std::string png = write_png("a.png", 8, 8, pattern(8, 8));
    for (const bool ignored : {true, false}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as a shell leaves it");
        const auto r = pindrel({png, "tiles"}, {.output_unread = true, .before_exec = [ignored] {
                                                    signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
                                                }});
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.shell_status(), 141);
    }
}

TEST_F(Cli, BundledExampleConverts) {
    const auto r = pindrel({examples_dir + "/flower.png", "flower_tiles"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(parse_array(r.out).values.size(), 16u * 16u);
}

} // namespace
