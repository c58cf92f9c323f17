// Every reason the decoding front refuses an input for, each shown by an input that must be
// refused for it, in process. Every input kept under fixtures/decoder-faults and
// fixtures/decoder-overruns is listed here, with why it is kept: switching off any one guard
// fails the row that names it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "decode/load.h"
#include "input/input.h"
#include "stb/decoder_memory.h"
#include "support/bytes.h"
#include "support/versions.h"

namespace {

using support::le32;

namespace fs = std::filesystem;
using pindrel::refusal;
using bytes = std::vector<std::uint8_t>;

const std::string fixtures = FIXTURES_DIR;

bytes read_fixture(const std::string& file) {
    const auto read = pindrel::read_input(fixtures + "/" + file);
    EXPECT_TRUE(read) << file;
    return read ? bytes(read->bytes().begin(), read->bytes().end()) : bytes{};
}

using support::of;

// A 16x8 black and white BMP at 24 bits a pixel: 54 bytes of header, then rows of 48 bytes.
bytes bmp_16x8() {
    std::string file = "BM" + le32(54 + 16 * 8 * 3) + le32(0) + le32(54) + le32(40) + le32(16) +
                       le32(8) + std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0');
    for (int p = 0; p < 16 * 8; ++p) {
        file += std::string(3, p % 3 == 0 ? '\xFF' : '\0');
    }
    return of(file);
}

using by_version = support::by_version<refusal>;
using support::until_2_28;

struct refused_input {
    const char* what; // a fixture's path under fixtures/, or what the bytes are
    std::function<bytes()> input;
    by_version reason;
    const char* why; // why the input is kept
};

refused_input fixture(const char* file, by_version reason, const char* why) {
    return {file, [file] { return read_fixture(file); }, reason, why};
}

const refused_input refused_inputs[] = {
    // The decoder's known faults, found by the pre-scan where the version has them; from 2.28
    // the decoder refuses them itself.
    fixture("decoder-faults/huffman-overrun.jpg",
            until_2_28(refusal::jpeg_huffman_overrun, refusal::not_an_image),
            "a Huffman table of more than 256 codes, after the frame: it overruns the decoder's "
            "code tables"),
    fixture("decoder-faults/huffman-overrun-2.jpg",
            until_2_28(refusal::jpeg_huffman_overrun, refusal::not_an_image),
            "the same, before the frame"),
    fixture("decoder-faults/undefined-huffman-table.jpg",
            until_2_28(refusal::jpeg_undefined_table, refusal::not_an_image),
            "a scan that decodes with a Huffman table never defined, which the decoder reads "
            "uninitialised"),
    fixture("decoder-faults/truncated-rle.hdr",
            until_2_28(refusal::hdr_runs_past_end, refusal::missing_pixels),
            "run-length data cut short: the decoder reads zero counts forever"),
    fixture("decoder-faults/header-ended-by-nul.hdr",
            until_2_28(refusal::hdr_runs_past_end, refusal::missing_pixels),
            "the same behind a header line that starts with a NUL, which ends the decoder's "
            "header; found by fuzzing when the pre-scan read such lines otherwise"),
    // Every version reads an OS/2 1.x palette four entries short.
    fixture("os2-bmp/1-bit.bmp", refusal::bmp_unread_palette_entry,
            "a two-entry palette, of which the decoder reads none, and starts the rows six "
            "bytes late"),
    fixture("os2-bmp/4-bit-last-entries.bmp", refusal::bmp_unread_palette_entry,
            "pixels of the last four of 16 entries, which the decoder does not read"),
    fixture("os2-bmp/8-bit-last-entries.bmp", refusal::bmp_unread_palette_entry,
            "pixels of the last four of 256 entries, which the decoder does not read"),
    fixture("decoder-faults/header-number-overflow.pgm",
            until_2_28(refusal::pnm_number_overflow, refusal::claim_beyond_bytes),
            "a header number beyond an int, which overflows the decoder's; a claim far beyond "
            "the file's bytes where the decoder reads it safely"),
    // Claims the bytes cannot hold.
    fixture("decoder-overruns/huge-claim.pic", refusal::claim_beyond_bytes,
            "a few hundred bytes that claim 477 million pixels: the decoder fills 2 GB for them"),
    fixture("decoder-overruns/top-down-huge-claim.bmp", refusal::claim_beyond_bytes,
            "29 bytes that claim 338 million pixels, with a negative (top-down) height"),
    fixture("gif-screens/huge-screen.gif", refusal::claim_beyond_bytes,
            "an 8 x 8 frame on a screen of 65535 x 65535, which the decoder would make, 9 bytes "
            "a pixel, before it reads the frame"),
    // The decoder's memory budget.
    fixture("decoder-overruns/huge-data-chunk.png",
            until_2_28(refusal::memory_budget, refusal::not_an_image),
            "a 16x8 PNG whose data chunk claims 2 GB, which the decoder reserves (from 2.28 it "
            "refuses a chunk over 1 GiB)"),
    fixture("decoder-overruns/inflate-bomb.png", refusal::memory_budget,
            "an 8x8 PNG whose data inflates to 16 MB"),
    // Read the way that avoids the decoder's faults, then refused as what they are.
    fixture("decoder-faults/truncated.pic", refusal::not_an_image,
            "a PIC cut short: asked for grey, the decoder hands a null buffer to its grey "
            "conversion and crashes; asked for RGBA, it fails cleanly"),
    fixture("decoder-faults/truncated-16-bit.ppm", refusal::missing_pixels,
            "a 16-bit PPM cut short: asked for grey, the decoder's conversion of 16-bit samples "
            "reads past the end of a buffer (any 16-bit PNM does); read as 16-bit, the missing "
            "pixels are found"),
    fixture("decoder-faults/digit-at-the-end.ppm", refusal::missing_pixels,
            "11 bytes whose last is a digit of the maximum value, which the decoder does not "
            "count: read again with other bytes after the end, to find missing pixels, the "
            "decoder once counted it, took the samples for 16-bit and converted them past the "
            "end of a buffer; found by fuzzing"),
    // Inputs that once hurt a run, kept as they are.
    fixture("decoder-faults/segment-past-end.jpg", refusal::missing_pixels,
            "8 bytes whose segment runs past the end: once looped forever, when skipping past "
            "the end left the end unseen"),
    fixture("decoder-faults/huffman-overrun-after-long-skip.jpg", refusal::missing_pixels,
            "an application segment that runs past the end, behind which lies a Huffman table "
            "of more than 256 codes: once read on from the skip in memory but not in a file"),
    fixture("decoder-faults/fill-bytes-past-first-buffer.jpg", refusal::missing_pixels,
            "167 fill bytes before the start of the image: reading through its own 128-byte "
            "buffer, the decoder once came back to the wrong bytes after testing for JPEG, and "
            "overran its Huffman tables; found by fuzzing"),
    fixture("decoder-faults/shift-out-of-range.jpg",
            until_2_28(refusal::missing_pixels, refusal::not_an_image),
            "leads the decoder into shifts out of range, which C leaves undefined and the "
            "sanitized decoder is not checked for (from 2.28 it checks its bits run out)"),
    fixture("decoder-faults/empty-first-data-chunk.png", refusal::not_an_image,
            "an empty first data chunk: the decoder copies zero bytes from a null pointer, "
            "which C leaves undefined and the sanitized decoder is not checked for"),
    fixture("decoder-faults/all-fill-bytes.jpg", refusal::not_an_image,
            "fill bytes around a stray byte where the start of a JPEG would be"),
    fixture("decoder-faults/huffman-overrun-after-fill.jpg", refusal::not_an_image,
            "fill bytes, then an application marker where the start of a JPEG would be: not a "
            "JPEG to the decoder, though a table in it would overrun"),
    // The rest of the reasons.
    {"text", [] { return of("not an image at all"); }, refusal::not_an_image,
     "no format the decoder reads"},
    {"a progressive JPEG whose Huffman table after the frame counts more codes than it holds",
     [] {
         const auto read =
             pindrel::read_input(std::string(SOURCE_DIR) + "/fuzz/seeds/flower-progressive.jpg");
         bytes file(read->bytes().begin(), read->bytes().end());
         file[172] = 0x60; // 96 codes of 16 bits, where there were none
         return file;
     },
     refusal::not_an_image,
     "the decoder fails at the table; from 2.28 it stops there and returns what it has decoded, "
     "with no failure recorded: it has not read the end-of-image marker"},
    {"a BMP of 0 x 8 pixels",
     [] {
         bytes file = bmp_16x8();
         file[18] = 0; // the width
         file.resize(54);
         return file;
     },
     refusal::no_pixels, "decodes, with nothing to convert"},
    {"a PGM of 0 x 8 pixels", [] { return of("P5 0 8 255 "); },
     until_2_28(refusal::no_pixels, refusal::not_an_image),
     "decodes, with nothing to convert (from 2.28, the decoder refuses a size of 0)"},
    {"a BMP without its last row",
     [] {
         bytes file = bmp_16x8();
         file.resize(file.size() - 48);
         return file;
     },
     refusal::missing_pixels, "the decoder fills the missing row with zeros and succeeds"},
};

TEST(Refusals, EachInputForItsReason) {
    for (const auto& row : refused_inputs) {
        SCOPED_TRACE(std::string(row.what) + ": " + row.why);
        const auto result = pindrel::load_image(row.input(), pindrel::load_options{});
        EXPECT_FALSE(result.image);
        EXPECT_EQ(pindrel::name_of(result.reason), pindrel::name_of(row.reason.compiled()));
    }
}

TEST(Refusals, EveryKeptInputIsListed) {
    std::set<std::string> listed;
    for (const auto& row : refused_inputs) {
        listed.insert(row.what);
    }
    for (const char* folder : {"decoder-faults", "decoder-overruns"}) {
        for (const auto& entry : fs::directory_iterator(fixtures + "/" + folder)) {
            const std::string file = std::string(folder) + "/" + entry.path().filename().string();
            EXPECT_TRUE(listed.contains(file)) << file << " is kept with no reason given";
        }
    }
}

// The pre-scan is the gate: what it takes for no format is refused before the decoder sees a
// byte of it.
TEST(Refusals, NoFormatNeverReachesTheDecoder) {
    pindrel::decoder_memory::set_budget(UINT64_MAX);
    EXPECT_EQ(pindrel::load_image(of("not an image"), pindrel::load_options{}).reason,
              refusal::not_an_image);
    EXPECT_EQ(pindrel::decoder_memory::peak(), 0u);
}

// A complete image decodes: what the rows above refuse is what they are missing.
TEST(Refusals, TheWholeBmpConverts) {
    const auto result = pindrel::load_image(bmp_16x8(), pindrel::load_options{});
    ASSERT_TRUE(result.image);
    EXPECT_EQ(result.image->width, 16);
    EXPECT_EQ(result.image->height, 8);
}

TEST(ReadInput, TooLargeMissingOrNotAFile) {
    char name[] = "/tmp/pindrel-input-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string dir = name;
    std::ofstream(dir + "/hundred", std::ios::binary) << std::string(100, 'x');
    std::ofstream(dir + "/empty", std::ios::binary);
    const auto hundred = pindrel::read_input(dir + "/hundred", 100);
    EXPECT_EQ(hundred ? hundred->size() : 0, 100u);
    EXPECT_FALSE(pindrel::read_input(dir + "/hundred", 99)) << "beyond the limit";
    EXPECT_FALSE(pindrel::read_input(dir + "/empty"));
    EXPECT_FALSE(pindrel::read_input(dir + "/missing"));
    EXPECT_FALSE(pindrel::read_input(dir));
    fs::remove_all(dir);
}

// A file whose size is beyond the limit is refused before a byte of it is read: it takes no
// memory.
TEST(ReadInput, AFileKnownTooLargeIsNotRead) {
    char name[] = "/tmp/pindrel-input-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string sparse = std::string(name) + "/sparse";
    constexpr std::size_t limit = std::size_t{256} << 20;
    fs::resize_file((std::ofstream(sparse), sparse), limit + 1);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_FALSE(pindrel::read_input(sparse, limit));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 << 10) << "kilobytes";
    fs::remove_all(name);
}

// The bytes judged are the bytes decoded: another program that rewrites the file after the
// pre-scan has read it, in place or cut short, changes nothing the run reads.
TEST(ReadInput, AFileRewrittenMeanwhileChangesNothing) {
    char name[] = "/tmp/pindrel-input-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string file = std::string(name) + "/image.bmp";
    const bytes original = bmp_16x8();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(original.data()),
               static_cast<std::streamsize>(original.size()));
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut short" : "rewritten in place");
        const auto input = pindrel::read_input(file);
        ASSERT_TRUE(input);
        const auto judged = pindrel::prescan_input(*input);
        {
            // The same file, not a new one: its pages are the ones a mapping would show.
            std::fstream same(file, std::ios::binary | std::ios::in | std::ios::out);
            same << std::string(original.size(), '\xFF');
        }
        if (cut) {
            fs::resize_file(file, 20);
        }
        EXPECT_EQ(bytes(input->bytes().begin(), input->bytes().end()), original);
        EXPECT_EQ(pindrel::prescan_input(*input).width, judged.width);
        const auto result = pindrel::load_image(*input, pindrel::load_options{});
        const auto expected = pindrel::load_image(original, pindrel::load_options{});
        ASSERT_TRUE(result.image && expected.image);
        const auto grey = result.image->grey();
        EXPECT_EQ(bytes(grey.begin(), grey.end()),
                  bytes(expected.image->grey().begin(), expected.image->grey().end()));
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(original.data()),
                   static_cast<std::streamsize>(original.size()));
    }
    fs::remove_all(name);
}

// A stream says nothing of its size: it is read on, its buffer growing, up to the limit.
TEST(ReadInput, StreamsUpToTheLimit) {
    char name[] = "/tmp/pindrel-input-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string fifo = std::string(name) + "/stream";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto read_stream = [&fifo](std::size_t size, std::size_t limit) {
        std::thread writer(
            [&fifo, size] { std::ofstream(fifo, std::ios::binary) << std::string(size, 's'); });
        const auto read = pindrel::read_input(fifo, limit);
        writer.join();
        return read ? read->size() : 0;
    };
    EXPECT_EQ(read_stream(600'001, 600'001), 600'001u);
    EXPECT_EQ(read_stream(600'002, 600'001), 0u) << "beyond the limit";
    EXPECT_EQ(read_stream(100, 600'001), 100u);
    fs::remove_all(name);
}

} // namespace
