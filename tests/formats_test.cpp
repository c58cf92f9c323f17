// The figures of each format are the code's (src/prescan/formats.h); the README and the manual
// page show them, and must show them as they are.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "prescan/formats.h"

namespace {

std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

TEST(Formats, TheReadmeTableIsTheCodes) {
    const std::string readme = read(SOURCE_DIR "/README.md");
    for (const auto& f : pindrel::decoder_formats) {
        const std::string row =
            "| " + std::string(f.name) + " | " + std::to_string(f.pixels_per_byte) + " | " +
            std::string(f.pixels_why) + " | " + std::to_string(f.bytes_per_pixel) + " | " +
            number(f.measured_bytes_per_pixel) + " (" + std::string(f.measured_on) + ") |\n";
        EXPECT_NE(readme.find(row), std::string::npos) << "README.md lacks the row\n" << row;
    }
}

TEST(Formats, TheManualPageFiguresAreTheCodes) {
    const std::string manual = read(SOURCE_DIR "/docs/pindrel.1");
    for (const auto& f : pindrel::decoder_formats) {
        const std::string figure = std::string(f.name) + " " + std::to_string(f.pixels_per_byte);
        EXPECT_NE(manual.find(figure), std::string::npos) << "pindrel.1 lacks " << figure;
    }
}

} // namespace
