// The image's bytes, opened before decoding starts, and reading them from the start.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pindrel {

// A regular file is read as it is decoded; standard input ("-"), pipes and devices are first
// read to the end (at most max_streamed bytes), so that a slow writer never counts against
// decoding, and so that the size of every input is known before decoding starts.
struct image_input {
    struct closer {
        void operator()(std::FILE* file) const;
    };
    std::unique_ptr<std::FILE, closer> file; // a regular file, or null
    std::vector<std::uint8_t> bytes;         // a stream, read ahead
    std::uint64_t size = 0;

    static constexpr std::size_t max_streamed = std::size_t{1} << 30;
};

// Empty when the path cannot be read as a file (missing, a directory, unreadable, or an
// empty stream).
std::optional<image_input> open_input(const std::string& path);

// Reads an input from its first byte on. Reads and skips stop at its end.
class input_reader {
  public:
    explicit input_reader(image_input& input);

    std::size_t read(void* into, std::size_t count);
    void skip(std::uint64_t count);
    bool at_end() const { return position_ >= input_.size; }
    std::uint64_t position() const { return position_; }

  private:
    image_input& input_;
    std::uint64_t position_ = 0;
};

} // namespace pindrel
