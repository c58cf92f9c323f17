// Decoding in process, without the box's process guards: the committed fixtures decode to
// their pattern, and the decoder's memory is counted to the byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decode/decode.h"
#include "decode/load.h"
#include "input/input.h"
#include "stb/decoder_memory.h"
#include "support/bytes.h"

namespace {

using support::be32;
using support::png_chunk;
using support::zlib_stored;

using bytes = std::vector<std::uint8_t>;
namespace memory = pindrel::decoder_memory;

const std::string fixtures = FIXTURES_DIR;

// The pattern of scripts/make-fixtures, 16 x 8 unless said.
bytes pattern(int width = 16, int height = 8) {
    return support::pattern(width, height);
}

pindrel::decode_result decode(const std::string& path) {
    const auto input = pindrel::read_input(path);
    EXPECT_TRUE(input);
    return pindrel::decode_grey(*input, pindrel::prescan_input(*input));
}

TEST(DecodeGrey, CommittedFixtures) {
    for (const char* file : {"grey4.gif", "frames.gif", "grey4.psd", "grey4.pic", "grey4-16bit.png",
                             "grey4-palette.png"}) {
        SCOPED_TRACE(file);
        memory::set_budget(UINT64_MAX);
        {
            const auto decoded = decode(fixtures + "/" + file);
            ASSERT_TRUE(decoded.image);
            const auto pixels = decoded.image->grey();
            EXPECT_EQ(bytes(pixels.begin(), pixels.end()), pattern());
            EXPECT_GT(memory::in_use(), 0u);
        }
        EXPECT_EQ(memory::in_use(), 0u) << "every block given back";
        EXPECT_GE(memory::peak(), 16u * 8u);
        EXPECT_FALSE(memory::refused());
    }
}

// A GIF's screen larger than its first frame, as image editors write them (a crop left where it
// was, a small picture on a large page): the picture is the screen, black but for the frame.
TEST(DecodeGrey, GifScreensLargerThanTheirFirstFrame) {
    const struct {
        const char* file;
        int screen;
        int frame;
        int at;
    } cases[] = {{"cropped.gif", 128, 16, 64}, {"on-a-page.gif", 512, 8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto input = pindrel::read_input(fixtures + "/gif-screens/" + c.file);
        ASSERT_TRUE(input);
        const auto decoded = pindrel::load_image(*input, {});
        ASSERT_TRUE(decoded.image) << pindrel::name_of(decoded.reason);
        ASSERT_EQ(decoded.image->width, c.screen);
        ASSERT_EQ(decoded.image->height, c.screen);
        bytes expected(static_cast<std::size_t>(c.screen * c.screen), 0);
        const bytes frame = pattern(c.frame, c.frame);
        for (int y = 0; y < c.frame; ++y) {
            std::copy_n(frame.begin() + y * c.frame, c.frame,
                        expected.begin() + (c.at + y) * c.screen + c.at);
        }
        const auto grey = decoded.image->grey();
        EXPECT_EQ(bytes(grey.begin(), grey.end()), expected);
    }
}

// An OS/2 1.x BMP whose pixels use only the palette entries the decoder reads converts.
TEST(DecodeGrey, Os2BmpsOfTheEntriesRead) {
    for (const char* file : {"4-bit-first-entries.bmp", "8-bit-first-entries.bmp"}) {
        SCOPED_TRACE(file);
        const auto input = pindrel::read_input(fixtures + "/os2-bmp/" + file);
        ASSERT_TRUE(input);
        const auto decoded = pindrel::load_image(*input, {});
        ASSERT_TRUE(decoded.image) << pindrel::name_of(decoded.reason);
        const auto grey = decoded.image->grey();
        EXPECT_EQ(bytes(grey.begin(), grey.end()), pattern());
    }
}

// The decoder's own grey conversion of 16-bit PNM samples reads them as bytes; they are read
// as 16-bit here, and made grey by the same rule as 8-bit ones.
TEST(DecodeGrey, SixteenBitPnmSamples) {
    const struct {
        const char* header;
        int channels;
    } cases[] = {{"P5 2 1 65535\n", 1}, {"P6 2 1 65535\n", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        std::string file = c.header;
        for (const int grey : {0x12, 0xAB}) {
            for (int channel = 0; channel < c.channels; ++channel) {
                file += {static_cast<char>(grey), static_cast<char>(0xFF - grey)};
            }
        }
        const bytes input(file.begin(), file.end());
        memory::set_budget(UINT64_MAX);
        const auto decoded = pindrel::decode_grey(input, pindrel::prescan_input(input));
        ASSERT_TRUE(decoded.image);
        const auto pixels = decoded.image->grey();
        EXPECT_EQ(bytes(pixels.begin(), pixels.end()), (bytes{0x12, 0xAB}));
    }
}

// Leaves memory that the allocator hands out again holding `dirt`.
void soil_the_heap(std::uint8_t dirt) {
    std::vector<void*> blocks;
    for (std::size_t size = 16; size <= (std::size_t{1} << 17); size += size / 8) {
        void* block = std::malloc(size);
        std::memset(block, dirt, size);
        blocks.push_back(block);
    }
    for (void* block : blocks) {
        std::free(block);
    }
}

// A corrupt PNG on which the decoder reads bytes of its own buffers that it never wrote: its
// picture is the same whatever the memory held before. From 2.28 the decoder refuses the
// deflate codes it holds, whatever the memory held.
TEST(DecodeGrey, TheSamePictureWhateverMemoryHeldBefore) {
    const auto input = pindrel::read_input(fixtures + "/reads-unwritten-memory.png");
    ASSERT_TRUE(input);
    const bool decodes = pindrel::compiled_decoder.name == "2.27";
    std::optional<bytes> first;
    for (const std::uint8_t dirt : {0x00, 0x5A, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(dirt));
        memory::set_budget(UINT64_MAX);
        soil_the_heap(dirt);
        const auto decoded = pindrel::decode_grey(*input, pindrel::prescan_input(*input));
        ASSERT_EQ(decoded.image.has_value(), decodes);
        if (!decodes) {
            EXPECT_EQ(decoded.reason, pindrel::refusal::not_an_image);
            continue;
        }
        const auto pixels = decoded.image->grey();
        const bytes picture(pixels.begin(), pixels.end());
        if (first) {
            EXPECT_EQ(picture, *first);
        } else {
            first = picture;
        }
    }
}

// A flat (not run-length) Radiance HDR file of width x height pixels, each grey `value`, but
// for the last, `last`; the width keeps the decoder from reading run-length data.
bytes flat_hdr(int width, int height, std::uint8_t value, std::uint8_t last) {
    const std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) +
                             " +X " + std::to_string(width) + "\n";
    bytes file(head.begin(), head.end());
    for (int p = 0; p < width * height; ++p) {
        const std::uint8_t v = p == width * height - 1 ? last : value;
        file.insert(file.end(), {v, v, v, static_cast<std::uint8_t>(v ? 128 : 0)});
    }
    return file;
}

// The picture the tool takes from the input (the known faults refused, the memory budget
// set), with its size at the end; empty when refused.
std::optional<bytes> picture_of(std::span<const std::uint8_t> input) {
    const auto decoded = pindrel::load_image(input, pindrel::load_options{});
    if (!decoded.image) {
        return std::nullopt;
    }
    const auto pixels = decoded.image->grey();
    bytes picture(pixels.begin(), pixels.end());
    picture.push_back(static_cast<std::uint8_t>(decoded.image->width));
    picture.push_back(static_cast<std::uint8_t>(decoded.image->height));
    return picture;
}

// A file cut short is refused, or, cut after its last pixel, gives the whole file's picture:
// never a picture the file does not hold. Every cut of every committed image of every format,
// and of flat HDR files whose last pixel is bright (the decoder repeats the last pixel it read
// when a read fails there).
TEST(DecodeGrey, ACutFileIsRefusedOrGivesTheWholePicture) {
    std::vector<std::pair<std::string, bytes>> files;
    for (const std::string& folder : {fixtures, std::string(SOURCE_DIR) + "/fuzz/seeds",
                                      std::string(SOURCE_DIR) + "/examples"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                const auto read = pindrel::read_input(entry.path().string());
                files.emplace_back(entry.path().filename().string(),
                                   bytes(read->bytes().begin(), read->bytes().end()));
            }
        }
    }
    files.emplace_back("8x8 flat HDR, its last pixel bright", flat_hdr(8, 8, 0, 200));
    files.emplace_back("32768x8 flat HDR, bright", flat_hdr(32768, 8, 200, 200));
    for (const auto& [name, whole] : files) {
        SCOPED_TRACE(name);
        const auto whole_picture = picture_of(whole);
        if (!whole_picture) {
            continue; // a damaged file kept for a test of its own
        }
        // Every cut of a small file; of a larger one, 200 spread through it and every one of
        // its last 64 bytes.
        const std::size_t step = std::max<std::size_t>(1, whole.size() / 200);
        int refused = 0;
        for (std::size_t cut = 1; cut < whole.size(); cut += cut + 64 >= whole.size() ? 1 : step) {
            const auto picture = picture_of(std::span(whole).first(cut));
            if (picture) {
                EXPECT_EQ(*picture, *whole_picture) << "cut at " << cut;
            } else {
                ++refused;
            }
        }
        EXPECT_GT(refused, 0);
    }
}

// An 8x8 grey PNG whose data chunk holds its pixels, stored, and then `extra` bytes of other
// data, which the decoder gathers with the rest (and does not check the chunks' checksums).
bytes png_8x8_with_extra_data(std::size_t extra) {
    std::string rows;
    for (int y = 0; y < 8; ++y) {
        rows += '\0' + std::string(8, static_cast<char>(y < 4 ? 0xFF : 0x00));
    }
    const std::string stored = zlib_stored(rows);
    const std::string file = std::string("\x89PNG\r\n\x1a\n", 8) +
                             png_chunk("IHDR", be32(8) + be32(8) + std::string("\x08\0\0\0\0", 5)) +
                             png_chunk("IDAT", stored + std::string(extra, 'x')) +
                             png_chunk("IEND", "");
    return {file.begin(), file.end()};
}

// The decoder may hold twice the file's size besides what the claim needs: a PNG's data
// chunks are gathered whole, however small the picture.
TEST(DecodeGrey, DataChunksLargerThanThePictureNeeds) {
    for (const std::size_t extra : {std::size_t{0}, std::size_t{3} << 20}) {
        SCOPED_TRACE(extra);
        const auto picture = picture_of(png_8x8_with_extra_data(extra));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->front(), 0xFF);
        EXPECT_EQ((*picture)[63], 0x00);
    }
}

TEST(DecodeGrey, FailsBeyondItsMemoryBudget) {
    memory::set_budget(256);
    const auto refused = decode(fixtures + "/grey4-palette.png");
    EXPECT_FALSE(refused.image);
    EXPECT_EQ(refused.reason, pindrel::refusal::memory_budget);
    EXPECT_EQ(memory::in_use(), 0u);
    memory::set_budget(UINT64_MAX);
    EXPECT_TRUE(decode(fixtures + "/grey4-palette.png").image);
    EXPECT_FALSE(memory::refused());
}

} // namespace
