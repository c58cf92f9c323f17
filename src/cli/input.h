// Opening the image the command line names, before decoding starts.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pindrel {

// A stream over the image's bytes. A regular file is read as it is decoded; standard input
// ("-"), pipes and devices are first read to the end (at most max_streamed bytes), so that a
// slow writer never counts against the decoder's time limit.
struct image_source {
    struct closer {
        void operator()(std::FILE* file) const;
    };
    std::vector<unsigned char> bytes; // what was read ahead, if anything
    std::unique_ptr<std::FILE, closer> file;

    static constexpr std::size_t max_streamed = std::size_t{1} << 30;
};

// Empty when the path cannot be read as a file (missing, a directory, unreadable, or an
// empty stream).
std::optional<image_source> open_image(const std::string& path);

} // namespace pindrel
