/*
 * Checks the text that write_c_array produces, character for character. One test compares it with
 * literal strings; the other two compare it with what model::c_array gives for the same name and
 * data, at sizes too long to spell out. Each gets its text through text_of, which passes it
 * through a temporary file because the writer takes a FILE*.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <random>

#include "output/c_array.h"
#include "support/model.h"

namespace {

using bytes = std::vector<std::uint8_t>;

std::string text_of(const std::string& name, const bytes& data, std::size_t per_line = 8) {
    std::FILE* file = std::tmpfile();
    pindrel::write_c_array(file, name, data, per_line);
    // The position after writing is the text's length, so it has to be taken before the rewind,
    // which sets it back to 0.
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
}

struct text_case {
    const char* what;
    std::string name;
    bytes data;
    std::string expected;
};

TEST(WriteCArray, Layout) {
    const text_case cases[] = {
        {"one tile of zeros", "tiles", bytes(16, 0),
         "const unsigned char tiles[] = {\n"
         "\t0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,\n"
         "\t0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00\n"
         "};\n"},
        {"leading zero, upper case",
         "x",
         {0x0F, 0xAB, 0x00, 0xFF, 0x10, 0x09, 0xC3, 0x7E, 0x5A},
         "const unsigned char x[] = {\n"
         "\t0x0F,0xAB,0x00,0xFF,0x10,0x09,0xC3,0x7E,\n"
         "\t0x5A\n"
         "};\n"},
        {"name written unaltered",
         "my tiles[2]; int 1x",
         {0x01},
         "const unsigned char my tiles[2]; int 1x[] = {\n\t0x01\n};\n"},
        {"seven values, one line",
         "n",
         {1, 2, 3, 4, 5, 6, 7},
         "const unsigned char n[] = {\n\t0x01,0x02,0x03,0x04,0x05,0x06,0x07\n};\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text_of(c.name, c.data), c.expected);
    }
}

TEST(WriteCArray, MatchesOneFormattedPrintPerValue) {
    // Long enough to cross the writer's internal blocks several times.
    for (std::size_t size : {8u, 16u, 17u, 64u, 4095u, 70000u, 200003u}) {
        bytes data(size);
        // The byte counter wraps from 255 to 0, here at index 253, so sizes of 256 and up hold
        // every byte value.
        std::iota(data.begin(), data.end(), std::uint8_t{3});
        ASSERT_EQ(text_of("big", data), model::c_array("big", data)) << size << " bytes";
    }
}

// A map is written a row a line: as many values to a line as the row has.
TEST(WriteCArray, ValuesPerLine) {
    for (const std::size_t per_line : {1u, 3u, 8u, 20u, 32u, 255u}) {
        // The last line is sometimes full and sometimes short: at 20 a line, 360 values make 18
        // full lines, while 9999 leave 19 values on the 500th.
        for (const std::size_t size : {1u, 20u, 360u, 9999u}) {
            bytes data(size);
            std::iota(data.begin(), data.end(), std::uint8_t{7});
            ASSERT_EQ(text_of("m", data, per_line), model::c_array("m", data, per_line))
                << per_line << " a line, " << size << " bytes";
        }
    }
}

} // namespace
