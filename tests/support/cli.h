// Shared by the command-line tests: running the built tool, the images they convert and the
// checks of what it prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/process.h"

namespace cli {

using support::bytes;
using support::greys;
using support::pattern;

// The tool under test: this build's own, or the one the environment names, the same tests
// holding every build to the same answers:
//   PINDREL_TESTED=windows  PINDREL_TESTED_TOOL=a script running pindrel.exe under Wine
//                           PINDREL_TESTED_UNCHECKED=the same for pindrel_unchecked.exe
//   PINDREL_TESTED=node     PINDREL_TESTED_TOOL, PINDREL_TESTED_UNCHECKED: the npm package's
//                           command, installed as it is and with the unchecked module;
//                           PINDREL_TESTED_BOX_MODULE: with the box tests' module
struct tested_tool {
    std::string tool;
    std::string unchecked;
    std::string box_module; // on Node only
    bool on_windows = false;
    bool on_node = false;
};
const tested_tool& tested();

// The tool under test is a Windows build, run under Wine.
inline bool on_windows() {
    return tested().on_windows;
}
// The tool under test is the WebAssembly build, run by its Node host.
inline bool on_node() {
    return tested().on_node;
}
// The tool under test is this build's own.
inline bool native() {
    return !on_windows() && !on_node();
}
// Arguments reach the tool as Unicode text, not as bytes: they cannot hold bytes that are not
// UTF-8. (Windows command lines are Unicode; Node reads its command line as UTF-8.)
inline bool unicode_arguments() {
    return on_windows() || on_node();
}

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

// A failure: this one message, then at most one line beginning "(;^_^) Note: " (this `note`,
// where given: "" for none), nothing on standard output, exit status 1.
void expect_failure(const process_result& r, const std::string& message,
                    const std::optional<std::string>& note = std::nullopt);

// Misuse: the same, with exit status 2.
void expect_misuse(const process_result& r, const std::string& message,
                   const std::optional<std::string>& note = std::nullopt);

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

  private:
    std::filesystem::path began_in;
};

} // namespace cli
