/*
 * Runs the tool under test and checks what it prints. A test writes its input with the fixture's
 * write functions, hands the paths they return to pindrel(), and passes the resulting
 * process_result to one of the expect functions. Which executable runs is settled by the
 * environment in tested(). Successful output is read back into values and held against the
 * independent model, while failures are compared as text and exit status.
 */
#include "support/cli.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include <stb_image_write.h>

#include "support/model.h"

namespace cli {

namespace fs = std::filesystem;

std::string open_message(const std::string& path) {
    return "(;^_^) Oopsie! Unable to open file -> " + path + "\n";
}

// The environment is read once, on the first call, so changing these variables later in the
// process has no effect.
const tested_tool& tested() {
    static const tested_tool tool = [] {
        const auto from = [](const char* variable, const char* otherwise) {
            const char* value = std::getenv(variable);
            // A variable that is set but empty counts as unset and gives the default.
            return std::string(value && *value ? value : otherwise);
        };
        const std::string on = from("PINDREL_TESTED", "");
        return tested_tool{from("PINDREL_TESTED_TOOL", PINDREL_BINARY),
                           from("PINDREL_TESTED_UNCHECKED", UNCHECKED_BINARY),
                           from("PINDREL_TESTED_BOX_MODULE", ""), on == "windows", on == "node"};
    }();
    return tool;
}

process_result pindrel(const std::vector<std::string>& args, const process_options& options) {
    return run_process(tested().tool, args, options);
}

parsed_array parse_array(const std::string& text) {
    const std::string head = "const unsigned char ";
    const auto open = text.find("[] = {\n");
    EXPECT_EQ(text.rfind(head, 0), 0u) << text.substr(0, 200);
    parsed_array result{text.substr(head.size(), open - head.size()), {}};
    // Each value is the two digits after "0x": "0x1F,0xA0" gives 31 and 160.
    for (auto at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2)) {
        result.values.push_back(
            static_cast<std::uint8_t>(std::stoi(text.substr(at + 2, 2), nullptr, 16)));
    }
    return result;
}

void expect_converted(const process_result& r, const std::string& name, const bytes& grey,
                      int width, int height) {
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
    const auto parsed = parse_array(r.out);
    EXPECT_EQ(parsed.name, name);
    // The expected text is rebuilt from the values just parsed, so this checks only name, spacing
    // and line breaks; wrong values are caught by the tile comparison below.
    EXPECT_TRUE(r.out == model::c_array(name, parsed.values)) << "layout differs";
    EXPECT_TRUE(model::unpack_tiles(parsed.values, width, height) == model::ranks(grey))
        << "tiles differ from the brightness ranks of the source";
}

namespace {

// One message on standard error, then at most one line that says what to do about it: `note`
// where it is given, or any such line.
void expect_message(const process_result& r, const std::string& message,
                    const std::optional<std::string>& note) {
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, message.size()), message);
    // substr throws when it starts past the end, so output shorter than the message counts as
    // having nothing after it.
    const std::string after = r.err.size() > message.size() ? r.err.substr(message.size()) : "";
    if (note) {
        EXPECT_EQ(after, *note);
    } else if (!after.empty()) {
        EXPECT_EQ(after.rfind("(;^_^) Note: ", 0), 0u) << after;
        // The first newline must also be the last character, which rejects both a second line and
        // a note left unterminated.
        EXPECT_EQ(after.find('\n'), after.size() - 1) << after;
    }
}

} // namespace

void expect_failure(const process_result& r, const std::string& message,
                    const std::optional<std::string>& note) {
    expect_message(r, message, note);
    EXPECT_EQ(r.exit_status, 1);
}

void expect_misuse(const process_result& r, const std::string& message,
                   const std::optional<std::string>& note) {
    expect_message(r, message, note);
    EXPECT_EQ(r.exit_status, 2);
}

void temp_dir_test::SetUp() {
    // A writable array, because mkdtemp replaces the X's in place.
    char name[] = "/tmp/pindrel-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    began_in = fs::current_path();
}

void temp_dir_test::TearDown() {
    // A test may have gone into its folder: the next one starts where this one began, not in a
    // folder removed (where a shell, such as the one that starts Wine, cannot begin).
    fs::current_path(began_in);
    fs::remove_all(dir);
}

std::string temp_dir_test::path(const std::string& file) const {
    return (dir / file).string();
}

std::string temp_dir_test::write_file(const std::string& file, const std::string& content) const {
    fs::create_directories((dir / file).parent_path());
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the path is returned.
    std::ofstream(path(file), std::ios::binary) << content;
    return path(file);
}

std::string temp_dir_test::write_png(const std::string& file, int width, int height,
                                     const bytes& pixels, int channels) const {
    fs::create_directories((dir / file).parent_path());
    // The last argument is the bytes per row: rows are packed without padding, so 8 RGBA pixels
    // take 32.
    EXPECT_TRUE(stbi_write_png(path(file).c_str(), width, height, channels, pixels.data(),
                               width * channels));
    return path(file);
}

std::string temp_dir_test::write_jpeg(const std::string& file, int width, int height,
                                      const bytes& pixels) const {
    EXPECT_TRUE(stbi_write_jpg(path(file).c_str(), width, height, 1, pixels.data(), 100));
    return path(file);
}

// Takes a path as it stands, not a name inside dir; a file that cannot be opened reads as empty.
std::string temp_dir_test::read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace cli
