// Hostile and odd inputs: every failure is one message, an empty standard output and exit
// status 1; odd but valid images convert exactly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <stb_image_write.h>

#include "support/cli.h"
#include "support/model.h"

namespace {

namespace fs = std::filesystem;
using cli::bytes;

using support::be32;
using support::le16;
using support::le32;
using support::png_chunk;

// A PNG whose header claims any size, with a few bytes of image data.
std::string png_claiming(std::uint32_t width, std::uint32_t height) {
    const std::string header = be32(width) + be32(height) + std::string("\x08\x00\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
           png_chunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) +
           png_chunk("IEND", "");
}

class BadInput : public cli::temp_dir_test {};
// Tests with a deadline, or that wait for the processor budget: one at a time.
class BadInputTiming : public cli::temp_dir_test {};

TEST_F(BadInput, EveryFailureIsOneMessage) {
    fs::create_directory(path("folder"));
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty file", write_file("empty.png", "")},
        {"directory", path("folder")},
        {"/dev/null", "/dev/null"},
        {"header claims 100000 x 100000", write_file("huge.png", png_claiming(100000, 100000))},
        {"header claims 0 x 8", write_file("zero.png", png_claiming(0, 8))},
        {"header claims 8 x 0", write_file("zero-high.png", png_claiming(8, 0))},
        {"missing, with spaces", path("my file.png")},
        {"missing, with a newline", path("two\nlines.png")},
        {"missing, UTF-8", path("caf\xc3\xa9.png")},
        {"missing, not UTF-8", path("\xff\xfe.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (cli::unicode_arguments() && c.file.find('\xff') != std::string::npos) {
            continue; // these bytes cannot be typed on a Unicode command line
        }
        cli::expect_failure(cli::pindrel({c.file, "tiles"}), cli::open_message(c.file));
    }
}

TEST_F(BadInput, TruncatedFilesOfEveryFormat) {
    for (const auto& entry : fs::directory_iterator(cli::fixtures_dir)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string whole = read(entry.path().string());
        for (std::size_t cut : {std::size_t{1}, std::size_t{8}, std::size_t{20}, whole.size() / 3,
                                whole.size() / 2}) {
            SCOPED_TRACE(entry.path().filename().string() + " cut at " + std::to_string(cut));
            const std::string file = write_file("cut", whole.substr(0, cut));
            cli::expect_failure(cli::pindrel({file, "tiles"}), cli::open_message(file));
        }
    }
}

// A black and white BMP at 1 bit per pixel, each row padded to 4 bytes.
std::string bmp_1_bit(const bytes& grey, int width, int height) {
    std::string rows;
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; x += 8) {
            unsigned bits = 0;
            for (int k = 0; k < 8; ++k) {
                bits = (bits << 1) | (grey[static_cast<std::size_t>(y * width + x + k)] != 0);
            }
            row += static_cast<char>(bits);
        }
        rows += row + std::string((4 - row.size() % 4) % 4, '\0');
    }
    const std::string palette("\0\0\0\0\xFF\xFF\xFF\0", 8);
    const auto size = static_cast<std::uint32_t>(rows.size());
    return "BM" + le32(62 + size) + le32(0) + le32(62) + le32(40) +
           le32(static_cast<std::uint32_t>(width)) + le32(static_cast<std::uint32_t>(height)) +
           le16(1) + le16(1) + le32(0) + le32(size) + le32(2835) + le32(2835) + le32(2) + le32(0) +
           palette + rows;
}

// Only missing pixels make a file truncated: cut after its last pixel byte, a file converts as
// the whole file does, unless the decoder itself needs what comes after (PNG's data chunk
// whole, JPEG's end marker); cut one byte earlier, it is refused.
TEST_F(BadInput, CutJustAfterThePixelsAndJustBefore) {
    const bytes grey = cli::pattern(16, 8);
    const std::string gif = read(cli::fixtures_dir + "/grey4.gif");
    const std::string frames = read(cli::fixtures_dir + "/frames.gif");
    const std::string png = read(cli::fixtures_dir + "/grey4-palette.png");
    const std::string png16 = read(cli::fixtures_dir + "/grey4-16bit.png");
    bytes black_white(16 * 8);
    for (std::size_t i = 0; i < black_white.size(); ++i) {
        black_white[i] = grey[i] > 127 ? 255 : 0;
    }
    const std::string bmp = bmp_1_bit(black_white, 16, 8);
    bytes blocks(16 * 8);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blocks[i] = static_cast<std::uint8_t>(cli::greys[(i % 16) / 8]);
    }
    const std::string jpeg = read(write_jpeg("blocks.jpg", 16, 8, blocks));
    // Where a PNG's pixels end: its data chunk's content, less the 4-byte checksum of the
    // compressed data.
    const auto png_pixels_end = [](const std::string& file) {
        const std::size_t type = file.find("IDAT");
        std::size_t length = 0;
        for (std::size_t i = type - 4; i < type; ++i) {
            length = (length << 8) | static_cast<unsigned char>(file[i]);
        }
        return type + 4 + length - 4;
    };
    const struct {
        const char* what;
        const std::string& whole;
        std::size_t pixels_end;
        bool converts;
    } cases[] = {
        // The fixtures' codes are 3 bits wide, a clear code after every two pixels: the last
        // data byte holds only the final clear and end codes. Without them, what the decoder
        // makes of the bytes it is missing depends on those bytes (other bytes there, and it
        // fails), as it does in a GIF cut before its pixels: both are refused.
        {"GIF, missing its block terminator and trailer", gif, gif.size() - 2, true},
        {"GIF, missing its end code, block terminator and trailer", gif, gif.size() - 3, false},
        {"GIF of two frames, after the first frame's data", frames,
         frames.find("\x21\xF9\x04", frames.find("\x21\xF9\x04") + 1) - 1, true},
        {"BMP, missing its last row's padding", bmp, bmp.size() - 2, true},
        {"PNG, missing the end chunk's checksum", png, png.size() - 4, true},
        {"PNG, missing the compressed data's checksum", png, png_pixels_end(png), false},
        {"16-bit PNG, missing the compressed data's checksum", png16, png_pixels_end(png16), false},
        {"JPEG, missing its end marker", jpeg, jpeg.size() - 2, false},
        {"PSD", read(cli::fixtures_dir + "/grey4.psd"), 0, true},
        {"PIC", read(cli::fixtures_dir + "/grey4.pic"), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t end = c.pixels_end == 0 ? c.whole.size() : c.pixels_end;
        const auto whole = cli::pindrel({write_file("whole", c.whole), "tiles"});
        ASSERT_EQ(whole.exit_status, 0) << whole.err;
        const std::string after = write_file("after", c.whole.substr(0, end));
        if (c.converts) {
            const auto r = cli::pindrel({after, "tiles"});
            EXPECT_EQ(r.out, whole.out);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.exit_status, 0);
        } else {
            cli::expect_failure(cli::pindrel({after, "tiles"}), cli::open_message(after));
        }
        const std::string before = write_file("before", c.whole.substr(0, end - 1));
        cli::expect_failure(cli::pindrel({before, "tiles"}), cli::open_message(before));
    }
}

// Every file in the folder fails with one message, well before the limit (which only guards
// against a hang: the tool's processor budget for these is 3 s or more).
void expect_each_refused(const std::string& folder, std::chrono::seconds limit) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().string();
        SCOPED_TRACE(file);
        const auto start = std::chrono::steady_clock::now();
        cli::expect_failure(cli::pindrel({file, "tiles"}), cli::open_message(file));
        EXPECT_LT(std::chrono::steady_clock::now() - start, limit);
    }
}

// Inputs that crash the decoder, corrupt its memory, make it loop forever, or lead it into
// arithmetic that C leaves undefined. The harmful ones are refused before it sees them (or read
// another way), so the answer is quick, not a deadline.
TEST_F(BadInputTiming, KnownDecoderFaults) {
    expect_each_refused(cli::fixtures_dir + "/decoder-faults", std::chrono::seconds(10));
}

// With those checks turned off, the box alone ends each run: a crash becomes the message, an
// endless loop runs out of processor time. (In sanitized builds the sanitizer's report of the
// fault comes first.)
TEST_F(BadInputTiming, KnownDecoderFaultsWithoutTheirChecks) {
    for (const auto& entry : fs::directory_iterator(cli::fixtures_dir + "/decoder-faults")) {
        const std::string file = entry.path().string();
        SCOPED_TRACE(file);
        if (cli::on_node() && file.ends_with("/truncated.pic")) {
            // In WebAssembly, address 0 is memory like any other: the decoder's read through a
            // null pointer finds zeros there instead of faulting. Reading PIC as RGBA is what
            // keeps it away.
            continue;
        }
        const auto r = run_process(cli::tested().unchecked, {file, "tiles"});
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_TRUE(r.err.ends_with(cli::open_message(file))) << r.err;
    }
}

// The box's message names the path as it was given, whatever its characters: on Node, the
// host writes it, as the bytes the module made.
TEST_F(BadInputTiming, TheBoxsMessageNamesThePathAsGiven) {
    const std::string file =
        write_file("caf\xc3\xa9 \xe2\x98\x83.hdr",
                   read(cli::fixtures_dir + "/decoder-faults/truncated-rle.hdr"));
    const auto r = run_process(cli::tested().unchecked, {file, "tiles"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(r.err.ends_with(cli::open_message(file))) << r.err;
}

TEST_F(BadInput, KnownDecoderFaultsOnStandardInput) {
    for (const auto& entry : fs::directory_iterator(cli::fixtures_dir + "/decoder-faults")) {
        SCOPED_TRACE(entry.path().string());
        const auto r = cli::pindrel({"-", "tiles"}, {.input = read(entry.path().string())});
        cli::expect_failure(r, cli::open_message("-"));
    }
}

// Tiny inputs on which the decoder, unguarded, reserves or fills far more memory than the file
// could hold: a PIC and a top-down BMP that claim hundreds of millions of pixels in a few
// hundred bytes (refused for the claim), a PNG whose first data chunk claims 2 GB, and an 8x8
// PNG whose data inflates to 16 MB (both stopped by the decoder's memory budget).
TEST_F(BadInputTiming, DecoderOverrunsAreBounded) {
    expect_each_refused(cli::fixtures_dir + "/decoder-overruns", std::chrono::seconds(10));
}

// A claim is held against the most pixels one byte of the format can yield. Files of one grey
// coded as tightly as each format allows (or as a test can decode) still convert.
TEST_F(BadInput, LargestExpansionsConvert) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(cli::fixtures_dir + "/largest-expansions")) {
        files.push_back(entry.path().string());
    }
    files.push_back(write_file("raw-1-bit.bmp", bmp_1_bit(bytes(2048 * 2048, 0), 2048, 2048)));
    files.push_back(write_file("raw.pgm", "P5 1024 1024 255\n" + std::string(1024 * 1024, '\x40')));
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        const auto r = cli::pindrel({file, "tiles"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        const auto values = cli::parse_array(r.out).values;
        EXPECT_EQ(r.out, model::c_array("tiles", bytes(values.size(), 0)));
        EXPECT_GE(values.size(), 1000u * 1000 / 4);
    }
}

TEST_F(BadInput, ContentDecidesTheFormatNotTheName) {
    const bytes grey = cli::pattern(16, 8);
    const std::string png = read(write_png("real.png", 16, 8, grey));
    for (const char* name : {"looks.jpg", "looks.gif", "no-extension", "looks.txt"}) {
        SCOPED_TRACE(name);
        cli::expect_converted(cli::pindrel({write_file(name, png), "tiles"}), "tiles", grey, 16, 8);
    }
}

TEST_F(BadInput, LongStripsConvert) {
    for (const auto& [width, height] : {std::pair{8, 65536}, std::pair{65536, 8}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const bytes grey = cli::pattern(width, height);
        const auto r = cli::pindrel({write_png("strip.png", width, height, grey), "strip"});
        cli::expect_converted(r, "strip", grey, width, height);
    }
}

} // namespace
