// The figures of each format are the code's (src/prescan/formats.h); the README and the manual
// page show them, and must show them as they are.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "prescan/formats.h"

namespace {

std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The cells of the README table's row for a format: | NAME | per byte | why | per pixel | ... |
std::vector<std::string> readme_row(const std::string& readme, std::string_view name) {
    const auto at = readme.find("| " + std::string(name) + " | ");
    if (at == std::string::npos) {
        return {};
    }
    const std::string line = readme.substr(at, readme.find('\n', at) - at);
    std::vector<std::string> cells;
    for (std::size_t from = 2, bar; (bar = line.find(" | ", from)) != std::string::npos;
         from = bar + 3) {
        cells.push_back(line.substr(from, bar - from));
    }
    return cells;
}

TEST(Formats, TheReadmeTableIsTheCodes) {
    const std::string readme = read(SOURCE_DIR "/README.md");
    for (const auto& f : pindrel::decoder_formats) {
        SCOPED_TRACE(f.name);
        const auto cells = readme_row(readme, f.name);
        ASSERT_GE(cells.size(), 4u) << "README.md has no row for the format";
        EXPECT_EQ(cells[1], std::to_string(f.pixels_per_byte));
        EXPECT_EQ(cells[3], std::to_string(f.bytes_per_pixel));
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
