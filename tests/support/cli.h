// Shared by the command-line tests: running the built tool, the images they convert and the
// checks of what it prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/process.h"

namespace cli {

using support::bytes;
using support::greys;
using support::pattern;

// The tool under test is a Windows build, run under Wine.
inline constexpr bool on_windows = TESTED_ON_WINDOWS;
// The tool under test is the WebAssembly build, run by its Node host.
inline constexpr bool on_node = TESTED_ON_NODE;
// Arguments reach the tool as Unicode text, not as bytes: they cannot hold bytes that are not
// UTF-8. (Windows command lines are Unicode; Node reads its command line as UTF-8.)
inline constexpr bool unicode_arguments = on_windows || on_node;

inline const std::string fixtures_dir = FIXTURES_DIR;
inline const std::string examples_dir = EXAMPLES_DIR;

inline const std::string width_message = "(;^_^) Oopsie! Image width is not a multiple of 8.\n";
inline const std::string height_message = "(;^_^) Oopsie! Image height is not a multiple of 8.\n";
inline const std::string colors_message = "(;^_^) Oopsie! The image has more than 4 colors.\n";
inline const std::string write_message = "(;^_^) Oopsie! Unable to write the output.\n";
std::string open_message(const std::string& path);

process_result pindrel(const std::vector<std::string>& args, const process_options& options = {});

// The array text read back, independently of the writer: the name and the values.
struct parsed_array {
    std::string name;
    bytes values;
};
parsed_array parse_array(const std::string& text);

// A successful conversion of `grey` under `name`: exact text, and the tiles decode back to the
// brightness ranks of the source pixels.
void expect_converted(const process_result& r, const std::string& name, const bytes& grey,
                      int width, int height);

// A failure: this one message, nothing on standard output, exit status 1.
void expect_failure(const process_result& r, const std::string& message);

// Each test gets a folder of its own for the files it makes.
class temp_dir_test : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& file) const;
    std::string write_file(const std::string& file, const std::string& content) const;
    std::string write_png(const std::string& file, int width, int height, const bytes& pixels,
                          int channels = 1) const;
    // Grey, at the highest quality: flat 8x8 blocks come back exact.
    std::string write_jpeg(const std::string& file, int width, int height,
                           const bytes& pixels) const;
    static std::string read(const std::string& file);

    std::filesystem::path dir;
};

} // namespace cli
