// What the pre-scan finds in an input before the decoder sees it: the format, in the
// decoder's order; the size the header claims, read where and as the decoder reads it; and
// the inputs that would lead the decoder into a known fault.
#include <gtest/gtest.h>

#include <string>

#include "decode/load.h"
#include "prescan/prescan.h"
#include "support/bytes.h"

namespace {

using pindrel::decoder_fault;
using pindrel::image_format;

using support::be16;
using support::be32;
using support::le16;
using support::le32;
using support::png_chunk;
using support::png_signature;

// The bytes go in as a pointer and a length, so a NUL inside an input is data like the rest.
// Without a second argument the scan is made for the decoder this build compiles; the fault tests
// pass each verified version instead.
pindrel::prescan scan_of(const std::string& bytes,
                         const pindrel::decoder_version& decoder = pindrel::compiled_decoder) {
    return pindrel::prescan_input(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, decoder);
}

// An IHDR body is 13 bytes: width and height of 4 each, then five bytes left at zero here. No
// image data follows, since the claimed size is read from this chunk alone.
const std::string png_header = png_chunk("IHDR", be32(40) + be32(24) + std::string(5, '\0'));

// The headers alone, with no pixels: 14 bytes of file header, whose last field, 54, is where
// pixels would start (14 + 40), then the 40-byte info header. A negative height marks rows stored
// top-down; the cast keeps its two's complement bits, so -8000 is written as 0xFFFFE0C0.
std::string bmp(std::int32_t width, std::int32_t height) {
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) +
           le32(static_cast<std::uint32_t>(width)) + le32(static_cast<std::uint32_t>(height)) +
           le16(1) + le16(24) + std::string(24, '\0');
}

// An 18-byte header with no signature, so only its field values can tell it is a TGA. The braces
// build the string from single characters, which keeps the leading '\0'; as a plain literal it
// would end the string there.
std::string tga(unsigned map_type, unsigned type, unsigned bits, unsigned entry_bits = 0) {
    return std::string{'\0', static_cast<char>(map_type), static_cast<char>(type)} +
           std::string(4, '\0') + static_cast<char>(entry_bits) + std::string(4, '\0') + le16(40) +
           le16(24) + std::string{static_cast<char>(bits), '\0'};
}

// JPEG segments.
std::string segment(int marker, const std::string& body) {
    // The length field counts its own two bytes but not the marker: a body of "JFIF" gives 6. A
    // body may therefore be at most 65533 bytes, or the length no longer fits its 16 bits.
    return std::string{'\xFF', static_cast<char>(marker)} +
           be16(static_cast<unsigned>(body.size() + 2)) + body;
}
// The start and end markers stand alone, with no length or body, so they are not built with
// segment().
const std::string soi("\xFF\xD8", 2);
const std::string eoi("\xFF\xD9", 2);
// One component, id 1, its tables DC 0 and AC 0.
std::string frame(int marker = 0xC0) {
    std::string body = "\x08"; // 8-bit samples
    // A frame stores its height before its width, hence 24 and then 40. The four bytes after them
    // are the component count, its id, its 1 by 1 sampling and its quantisation table; the last is
    // a NUL, kept only because the length is given.
    body += be16(24) + be16(40) + std::string("\x01\x01\x11\x00", 4);
    return segment(marker, body);
}
// A Huffman table of `kind` (0 DC, 1 AC) and number 0, with `codes` codes of 8 bits.
std::string huffman(int kind, int codes) {
    // One count for each code length from 1 to 16 bits, so index 7 is the codes of 8 bits.
    std::string counts(16, '\0');
    // A count is one byte and holds at most 255, so what is left over moves on to the next length:
    // 257 codes become 255 of 8 bits and 2 of 9. The indexes from 7 to 15 have room for 9 x 255 =
    // 2295 codes; more would write past the string.
    for (int length = 7, left = codes; left > 0; ++length, left -= 255) {
        counts[static_cast<std::size_t>(length)] = static_cast<char>(std::min(left, 255));
    }
    // The first byte holds the kind in its high four bits and table number 0 in the low ones. One
    // value byte follows the counts for each code, so the segment's length agrees with the counts
    // even when there are too many codes.
    return segment(0xC4, std::string(1, static_cast<char>(kind << 4)) + counts +
                             std::string(static_cast<std::size_t>(codes), '\x01'));
}
// A scan of component 1 with tables DC 0 and AC 0, and its coded data.
std::string scan(int spectral_start = 0, int spectral_end = 63, int approximation = 0,
                 const std::string& data = std::string("\x12\x34", 2)) {
    // The coded data is added after the segment, because a scan's length covers its header only
    // and a reader has to look for the next marker to find where the data ends. In `approximation`
    // the high four bits are the previous bit position and the low four the current one, so 0x01
    // is a first pass and 0x10 a refinement.
    return segment(0xDA, std::string("\x01\x01\x00", 3) + static_cast<char>(spectral_start) +
                             static_cast<char>(spectral_end) + static_cast<char>(approximation)) +
           data;
}

// The empty line at the end closes the header, so a test appends the size line directly, and then
// any pixel data.
const std::string hdr_head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";

// Run-length scanlines of width 8: each channel one run of 8.
std::string hdr_runs(int lines) {
    std::string data;
    for (int y = 0; y < lines; ++y) {
        // The scanline's start: two bytes of 2, then the width, 8, high byte first. With the four
        // runs below, a scanline is 4 + 4 x 2 = 12 bytes, which the cuts in KnownFaults count on.
        data += std::string("\x02\x02\x00\x08", 4);
        for (int channel = 0; channel < 4; ++channel) {
            // A count above 128 is a run of that many less 128, so 0x88 repeats the value 0x40
            // eight times and fills the channel.
            data += std::string("\x88\x40", 2);
        }
    }
    return data;
}

// A GIF's first frame, as the decoder walks to it: past the global colour table and the
// extensions before it; none where the decoder fails first.
TEST(Prescan, GifFirstFrame) {
    // The screen is far larger than any frame below, so a scan that mixed up the two sizes would
    // fail.
    const std::string screen = "GIF89a" + le16(512) + le16(256);
    const std::string no_table = screen + std::string("\x00\x00\x00", 3);
    // In the flags 0x81, the high bit says a global table follows and the low three bits, 1, give
    // its size: 2 to the power 1 + 1, or 4 colours of 3 bytes, the 12 bytes added here.
    const std::string table = screen + std::string("\x81\x00\x00", 3) + std::string(12, '\x55');
    // The frame's position, 3 and 5, comes before its size and matches none of the expected sizes,
    // so reading the wrong field shows.
    const auto descriptor = [](int width, int height) {
        return std::string("\x2C") + le16(3) + le16(5) + le16(width) + le16(height) + '\0';
    };
    const std::string control = std::string("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);
    // Two sub-blocks, of 3 and 2 bytes, then the empty one that ends the comment. The literal is
    // split because a hex escape takes every hex digit after it: joined up, "\x03abc" would be a
    // single escape.
    const std::string comment = std::string("\x21\xFE\x03"
                                            "abc"
                                            "\x02"
                                            "de"
                                            "\x00",
                                            10);
    const struct {
        const char* what;
        std::string bytes;
        // Both are 0 where no frame is found.
        std::uint64_t frame_width;
        std::uint64_t frame_height;
    } cases[] = {
        {"right after the screen", no_table + descriptor(16, 8), 16, 8},
        {"after the global colour table", table + descriptor(16, 8), 16, 8},
        {"after a graphic control and a comment", table + control + comment + descriptor(8, 24), 8,
         24},
        // A graphic control block of another length is passed over, and the decoder takes what
        // follows it for the next tag, not for sub-blocks.
        {"after a graphic control of 2 bytes",
         no_table + std::string("\x21\xF9\x02\x00\x00", 5) + descriptor(8, 8), 8, 8},
        {"none before the trailer", no_table + "\x3B" + descriptor(8, 8), 0, 0},
        {"none after an unknown block", no_table + "\x99" + descriptor(8, 8), 0, 0},
        {"none in a file cut after the screen", no_table, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto scan = scan_of(c.bytes);
        EXPECT_EQ(scan.format, image_format::gif);
        // The screen's size is expected in every case, also where the walk to the first frame
        // fails.
        EXPECT_EQ(scan.width, 512u);
        EXPECT_EQ(scan.height, 256u);
        EXPECT_EQ(scan.frame_width, c.frame_width);
        EXPECT_EQ(scan.frame_height, c.frame_height);
    }
}

TEST(Prescan, FormatAndClaimedSize) {
    // Width and height differ so that swapping them shows, which matters as PSD, JPEG and HDR
    // store the height first. A known format with a size of 0 by 0 is one whose size could not be
    // read. The PGM that ends in its last digit is expected to be 2 high, not 24, because the
    // number is taken without the input's final byte.
    const struct {
        const char* what;
        std::string bytes;
        image_format format;
        std::uint64_t width;
        std::uint64_t height;
    } cases[] = {
        {"PNG", png_signature + png_header, image_format::png, 40, 24},
        {"PNG after Apple's CgBI chunks",
         png_signature + png_chunk("CgBI", "abcd") + png_chunk("CgBI", "") + png_header,
         image_format::png, 40, 24},
        {"PNG whose first chunk is another", png_signature + png_chunk("gAMA", "abcd") + png_header,
         image_format::png, 0, 0},
        {"PNG signature only", png_signature, image_format::png, 0, 0},
        {"BMP", bmp(40, 24), image_format::bmp, 40, 24},
        {"BMP stored top-down", bmp(40000, -8000), image_format::bmp, 40000, 8000},
        {"BMP with the short header", "BM" + std::string(12, '\0') + le32(12) + le16(40) + le16(24),
         image_format::bmp, 40, 24},
        {"BMP with a header size it lacks", "BM" + std::string(12, '\0') + le32(41),
         image_format::none, 0, 0},
        {"GIF: its screen", "GIF89a" + le16(40) + le16(24), image_format::gif, 40, 24},
        {"PSD", "8BPS" + be16(1) + std::string(6, '\0') + be16(3) + be32(24) + be32(40),
         image_format::psd, 40, 24},
        {"PIC",
         std::string("\x53\x80\xF6\x34", 4) + std::string(84, '\0') + "PICT" + be16(21845) +
             be16(21845),
         image_format::pic, 21845, 21845},
        {"JPEG after fill bytes and an APP0 segment",
         "\xFF" + soi + segment(0xE0, "JFIF") + frame(), image_format::jpeg, 40, 24},
        {"JPEG after more fill bytes than the decoder buffers",
         std::string(300, '\xFF') + soi + frame(), image_format::jpeg, 40, 24},
        {"JPEG with padding between its segments",
         soi + segment(0xFE, "comment") + "\x12\x34" + frame(), image_format::jpeg, 40, 24},
        {"progressive JPEG", soi + frame(0xC2), image_format::jpeg, 40, 24},
        {"JPEG whose frame follows a segment running past the end",
         soi + std::string("\xFF\xE1\x7F\xFF", 4) + frame(), image_format::jpeg, 0, 0},
        {"fill bytes then no start of image", std::string(20, '\xFF') + "\xE0", image_format::none,
         0, 0},
        {"PGM with a comment", "P5\n# made here\n40 24\n255\n", image_format::pnm, 40, 24},
        {"PGM whose last digit is its last byte", "P5 40 24", image_format::pnm, 40, 2},
        {"HDR", hdr_head + "-Y 24 +X 40\n", image_format::hdr, 40, 24},
        {"HDR whose header ends at a line that starts with a NUL",
         "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n" + std::string(1, '\0') + "more\n-Y 24 +X 40\n",
         image_format::hdr, 40, 24},
        {"HDR whose format line is cut by a NUL",
         "#?RADIANCE\nFORMAT=32-bit_rle_rgbe" + std::string(1, '\0') + "x\n\n-Y 24 +X 40\n",
         image_format::hdr, 40, 24},
        {"HDR without its format line", "#?RADIANCE\n\n-Y 24 +X 40\n", image_format::hdr, 0, 0},
        {"grey TGA", tga(0, 3, 8), image_format::tga, 40, 24},
        {"palette TGA", tga(1, 1, 8, 24), image_format::tga, 40, 24},
        {"TGA with an image type it lacks", tga(0, 4, 8), image_format::none, 0, 0},
        {"text", "not an image at all", image_format::none, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = scan_of(c.bytes);
        EXPECT_EQ(found.format, c.format);
        EXPECT_EQ(found.width, c.width);
        EXPECT_EQ(found.height, c.height);
        EXPECT_EQ(found.fault, decoder_fault::none);
    }
}

TEST(Prescan, KnownFaults) {
    // The size line agrees with hdr_runs(2), two scanlines of 8 pixels, so any shortage of data
    // comes from the cuts made below.
    const std::string rle_head = hdr_head + "-Y 2 +X 8\n";
    // 24 bytes in all. The first 12 are one whole scanline; 22 stop before the last channel's
    // count; 23 keep that count but not its value.
    const std::string two_lines = hdr_runs(2);
    // Each fault is found only for the versions that have it: 2.27. From 2.28 on the decoder
    // refuses these inputs itself.
    const struct {
        // The tables of 256 and 257 codes stand on either side of the limit. In the scan data with
        // stuffed bytes, FF 00 is a coded FF and FF D0 a restart, neither of which ends the data;
        // the two FF at its end are fill before the next table's marker, which the scan must still
        // find.
        const char* what;
        std::string bytes;
        decoder_fault fault; // in 2.27; none from 2.28
    } cases[] = {
        {"JPEG table of 256 codes", soi + huffman(0, 256), decoder_fault::none},
        {"JPEG table of 257 codes", soi + huffman(0, 257), decoder_fault::jpeg_huffman_overrun},
        {"JPEG table of 257 codes after 300 fill bytes",
         std::string(300, '\xFF') + soi + huffman(1, 257), decoder_fault::jpeg_huffman_overrun},
        {"JPEG table of 257 codes after a frame", soi + frame() + huffman(1, 257),
         decoder_fault::jpeg_huffman_overrun},
        {"JPEG table of 257 codes after a scan's data with stuffed bytes and a restart",
         soi + frame() + huffman(0, 1) + huffman(1, 1) +
             scan(0, 63, 0, std::string("\x12\xFF\x00\x34\xFF\xD0\x56\xFF\xFF", 9)) +
             huffman(1, 257),
         decoder_fault::jpeg_huffman_overrun},
        {"JPEG baseline scan with both tables",
         soi + frame() + huffman(0, 1) + huffman(1, 1) + scan() + eoi, decoder_fault::none},
        {"JPEG baseline scan without an AC table", soi + frame() + huffman(0, 1) + scan() + eoi,
         decoder_fault::jpeg_undefined_table},
        {"JPEG baseline scan without a DC table", soi + huffman(1, 1) + frame() + scan() + eoi,
         decoder_fault::jpeg_undefined_table},
        {"JPEG table defined only after the scan that uses it",
         soi + frame() + huffman(0, 1) + scan() + huffman(1, 1) + eoi,
         decoder_fault::jpeg_undefined_table},
        {"progressive JPEG, a first DC scan with its DC table only",
         soi + frame(0xC2) + huffman(0, 1) + scan(0, 0, 0x01) + eoi, decoder_fault::none},
        {"progressive JPEG, a DC refinement with no table",
         soi + frame(0xC2) + scan(0, 0, 0x10) + eoi, decoder_fault::none},
        {"progressive JPEG, an AC scan without its AC table",
         soi + frame(0xC2) + huffman(0, 1) + scan(1, 63, 0) + eoi,
         decoder_fault::jpeg_undefined_table},
        {"HDR, run-length data whole", rle_head + two_lines, decoder_fault::none},
        {"HDR, run-length data cut before a count", rle_head + two_lines.substr(0, 22),
         decoder_fault::hdr_runs_past_end},
        // The decoder takes the missing value as 0, and its scanline is whole.
        {"HDR, run-length data cut before the last run's value", rle_head + two_lines.substr(0, 23),
         decoder_fault::none},
        // The next scanline's start reads as zeros: flat data, read in blocks.
        {"HDR, cut between scanlines", rle_head + two_lines.substr(0, 12), decoder_fault::none},
        {"HDR, cut before a count, behind a header line that starts with a NUL",
         "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n" + std::string(1, '\0') + "\n-Y 2 +X 8\n" +
             two_lines.substr(0, 22),
         decoder_fault::hdr_runs_past_end},
        {"HDR, flat data cut", hdr_head + "-Y 2 +X 4\n" + std::string(5, '\x40'),
         decoder_fault::none},
        {"PGM numbers up to an int", "P5 2147483647 1 255 ", decoder_fault::none},
        {"PGM width beyond an int", "P5 2147483648 1 255 ", decoder_fault::pnm_number_overflow},
        {"PGM maximum value far beyond an int", "P5 1 1 99999999999999999999 ",
         decoder_fault::pnm_number_overflow},
    };
    for (const auto& decoder : pindrel::verified_decoders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(decoder.name) + ": " + c.what);
            // The same bytes are expected to give no fault for the later versions, so a scan that
            // judged by the input alone, without the version, would fail here.
            const auto expected = decoder.name == "2.27" ? c.fault : decoder_fault::none;
            EXPECT_EQ(scan_of(c.bytes, decoder).fault, expected);
        }
    }
}

// PIC files and 16-bit PNM files are read in another form than grey, which keeps the decoder
// from its faults on them.
TEST(Prescan, ReadingsThatKeepTheDecoderFromItsFaults) {
    // "PICT" stands at offset 88, after the 4 signature bytes and 84 others, with the width and
    // height right behind it.
    const std::string pic = std::string("\x53\x80\xF6\x34", 4) + std::string(84, '\0') + "PICT" +
                            be16(8) + be16(8) + std::string(4, '\0');
    EXPECT_EQ(scan_of(pic).reading, pindrel::decoder_reading::rgba);
    EXPECT_EQ(scan_of(png_signature + png_header).reading, pindrel::decoder_reading::grey);
    EXPECT_EQ(scan_of("P5 8 8 255 ").reading, pindrel::decoder_reading::grey);
    // 255 is the largest maximum value whose samples fit a byte; 256 is the first that needs two,
    // so these two lines fix the border between the readings.
    EXPECT_EQ(scan_of("P6 8 8 256 ").reading, pindrel::decoder_reading::own_16_bit);
    EXPECT_EQ(scan_of("P6 8 8 65535 ").reading, pindrel::decoder_reading::own_16_bit);
}

// A build names the version it compiles; one it was not verified with is taken as the nearest
// verified one.
TEST(DecoderVersion, TheCompiledOneAndTheNearest) {
    EXPECT_EQ(pindrel::compiled_decoder.name, PINDREL_STB_VERSION);
    // Versions compare number by number, not as text or decimals: 2.9 comes before 2.27, and 2.100
    // after 2.30. A name that is no version is taken as 2.27, the oldest here, for which the scan
    // reports the most faults.
    const struct {
        const char* name;
        const char* taken_as;
    } cases[] = {
        {"2.27", "2.27"}, {"2.28", "2.28"},  {"2.29", "2.29"}, {"2.30", "2.30"},
        {"2.26", "2.27"}, {"2.9", "2.27"},   {"1.48", "2.27"}, {"unknown", "2.27"},
        {"2.31", "2.30"}, {"2.100", "2.30"}, {"3.0", "2.30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pindrel::decoder_version_named(c.name).name, c.taken_as);
    }
}

// An OS/2 1.x BMP of 4 bits a pixel with a palette of 16 entries: the decoder reads 12 of
// them, so a pixel of entry 11 is read and one of entry 12 is not, at either end of a row.
TEST(Prescan, Os2PaletteEntriesTheDecoderReads) {
    // `entry` must be from 0 to 15, as it fills half a byte. Each row is 4 bytes, two pixels a
    // byte with the left one in the high half, so it needs no padding, and the 8 rows take 32
    // bytes.
    const auto os2_bmp = [](int entry) {
        std::string rows;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; x += 2) {
                const int left = (x + y) % 3 + 1;
                // The other pixels use entries 1 to 3 only, so the result hangs on this one pixel,
                // the last of stored row 5.
                const int right = x == 6 && y == 5 ? entry : (x + y + 1) % 3 + 1;
                rows += static_cast<char>(left << 4 | right);
            }
        }
        std::string palette;
        for (int e = 0; e < 16; ++e) {
            // Blue, green and red are equal, so entry e is the grey e x 16, and no two entries
            // share a grey.
            palette += std::string(3, static_cast<char>(e * 16));
        }
        const std::string header = le32(12) + le16(8) + le16(8) + le16(1) + le16(4);
        // File header, 12-byte info header, then 16 palette entries of 3 bytes: the pixels start
        // at 74, and the file is 106 bytes long.
        const std::uint32_t offset = 14 + 12 + 48;
        return "BM" + le32(offset + 32) + le32(0) + le32(offset) + header + palette + rows;
    };
    for (const auto& decoder : pindrel::verified_decoders) {
        SCOPED_TRACE(decoder.name);
        // Entries 0 to 11 are the 12 that are read, so 11 is the last good one and 12 the first
        // that is not. Unlike the faults above, this one is expected for every verified version.
        EXPECT_EQ(scan_of(os2_bmp(11), decoder).fault, decoder_fault::none);
        EXPECT_EQ(scan_of(os2_bmp(12), decoder).fault, decoder_fault::bmp_unread_palette_entry);
    }
    // Entry 11, read, is its own grey: the decoder's picture holds it (rows bottom up).
    const std::string bmp = os2_bmp(11);
    const auto decoded =
        pindrel::load_image({reinterpret_cast<const std::uint8_t*>(bmp.data()), bmp.size()}, {});
    // An assertion that stops the test, since the next line dereferences the image.
    ASSERT_TRUE(decoded.image) << pindrel::name_of(decoded.reason);
    // Stored row 5, counted from the bottom, is picture row 7 - 5 = 2, and the pixel is in column
    // 7, so its index is 2 x 8 + 7 = 23 and its grey 176.
    EXPECT_EQ(decoded.image->grey()[2 * 8 + 7], 11 * 16);
}

TEST(Prescan, PixelCountSaturates) {
    pindrel::prescan found;
    // The product is 2 to the power 80, which wrapped to 64 bits would be 0 and pass for an empty
    // picture; the count has to stop at the largest value instead.
    found.width = std::uint64_t{1} << 40;
    found.height = std::uint64_t{1} << 40;
    EXPECT_EQ(found.pixels(), UINT64_MAX);
}

} // namespace
