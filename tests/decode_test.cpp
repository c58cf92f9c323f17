// Decoding in process, without the box's process guards: the committed fixtures decode to
// their pattern, and the decoder's memory is counted to the byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "decode/decode.h"
#include "decode/decoder_memory.h"
#include "decode/input.h"

namespace {

using bytes = std::vector<std::uint8_t>;
namespace memory = pindrel::decoder_memory;

const std::string fixtures = FIXTURES_DIR;

// The 16x8 pattern of scripts/make-fixtures.
bytes pattern() {
    const int greys[4] = {255, 170, 85, 0};
    bytes grey;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            grey.push_back(static_cast<std::uint8_t>(greys[(x / 2 + y + (x * y) / 7) % 4]));
        }
    }
    return grey;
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
