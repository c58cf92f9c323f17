#include "decode/input.h"

#include <algorithm>
#include <memory>

#include "platform/platform.h"

namespace pindrel {

namespace {

struct closer {
    void operator()(std::FILE* file) const {
        if (file != stdin) {
            std::fclose(file);
        }
    }
};

// Reads to the end, growing the buffer from the size the file says it has (a stream says
// none); a file that grows while it is read is read on to its new end.
bool read_to_end(std::FILE* stream, std::size_t expected, std::size_t limit,
                 std::vector<std::uint8_t>& out) {
    out.resize(expected + 1); // one more byte, to find the end
    std::size_t size = 0;
    for (;;) {
        size += std::fread(out.data() + size, 1, out.size() - size, stream);
        if (std::ferror(stream) || size > limit) {
            return false;
        }
        if (size < out.size()) { // at the end
            out.resize(size);
            return true;
        }
        out.resize(out.size() > limit / 2 ? limit + 1 : out.size() * 2);
    }
}

} // namespace

std::optional<input_bytes> read_input(const std::string& path, std::size_t limit,
                                      const platform::box_exit& on_fault) {
    const std::unique_ptr<std::FILE, closer> file(path == "-" ? stdin
                                                              : platform::open_for_reading(path));
    const auto facts = file ? platform::describe(file.get()) : std::nullopt;
    if (!facts || facts->kind == platform::file_kind::directory ||
        (facts->kind == platform::file_kind::regular && facts->size > limit)) {
        return std::nullopt; // a file known to be too large is not read at all
    }
    // A named regular file is mapped, not copied: of an image of some size, copying costs as
    // much as packing its tiles. (Standard input is read from where it stands.)
    if (facts->kind == platform::file_kind::regular && path != "-") {
        if (auto mapped = platform::map_file(file.get(), facts->size, on_fault)) {
            return input_bytes(std::move(*mapped));
        }
    }
    const std::uint64_t expected =
        facts->kind == platform::file_kind::regular ? facts->size : std::uint64_t{1} << 18;
    std::vector<std::uint8_t> bytes;
    if (!read_to_end(file.get(), static_cast<std::size_t>(std::min<std::uint64_t>(expected, limit)),
                     limit, bytes) ||
        bytes.empty()) {
        return std::nullopt;
    }
    return input_bytes(std::move(bytes));
}

} // namespace pindrel
