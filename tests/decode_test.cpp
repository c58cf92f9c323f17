// Decoding in process, without the box's process guards: the committed fixtures decode to
// their pattern, and the decoder's memory is counted to the byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decode/box_state.h"
#include "decode/decode.h"
#include "decode/decoder_faults.h"
#include "decode/header.h"
#include "decode/input.h"

namespace {

using bytes = std::vector<std::uint8_t>;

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

std::optional<pindrel::decoded_image> decode(const std::string& path) {
    auto input = pindrel::open_input(path);
    EXPECT_TRUE(input);
    const auto header = pindrel::read_header(*input);
    return pindrel::decode_grey(*input, header);
}

TEST(DecodeGrey, CommittedFixtures) {
    for (const char* file : {"grey4.gif", "frames.gif", "grey4.psd", "grey4.pic", "grey4-16bit.png",
                             "grey4-palette.png"}) {
        SCOPED_TRACE(file);
        pindrel::box_state::set_memory_budget(UINT64_MAX);
        {
            const auto image = decode(fixtures + "/" + file);
            ASSERT_TRUE(image);
            const auto pixels = image->view().pixels;
            EXPECT_EQ(bytes(pixels.begin(), pixels.end()), pattern());
            EXPECT_GT(pindrel::box_state::memory_in_use(), 0u);
        }
        EXPECT_EQ(pindrel::box_state::memory_in_use(), 0u) << "every block given back";
        EXPECT_GE(pindrel::box_state::memory_peak(), 16u * 8u);
    }
}

TEST(DecodeGrey, FailsBeyondItsMemoryBudget) {
    pindrel::box_state::set_memory_budget(256);
    EXPECT_FALSE(decode(fixtures + "/grey4-palette.png"));
    EXPECT_EQ(pindrel::box_state::memory_in_use(), 0u);
    pindrel::box_state::set_memory_budget(UINT64_MAX);
    EXPECT_TRUE(decode(fixtures + "/grey4-palette.png"));
}

TEST(DecodeGrey, KnownFaultsAreRecognised) {
    for (const char* file : {"huffman-overrun.jpg", "undefined-huffman-table.jpg",
                             "truncated-rle.hdr", "header-number-overflow.pgm"}) {
        SCOPED_TRACE(file);
        auto input = pindrel::open_input(fixtures + "/decoder-faults/" + file);
        ASSERT_TRUE(input);
        EXPECT_TRUE(pindrel::known_decoder_fault(*input, pindrel::read_header(*input)));
    }
    auto good = pindrel::open_input(fixtures + "/grey4-palette.png");
    EXPECT_FALSE(pindrel::known_decoder_fault(*good, pindrel::read_header(*good)));
}

} // namespace
