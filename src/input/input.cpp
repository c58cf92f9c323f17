#include "input/input.h"

#include <algorithm>
#include <cstdio>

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

// Memory that is not cleared first: the read writes every byte that is kept.
bool resize(malloc_bytes& data, std::size_t size) {
    auto* moved = static_cast<std::uint8_t*>(std::realloc(data.get(), size));
    if (!moved) {
        return false;
    }
    static_cast<void>(data.release());
    data.reset(moved);
    return true;
}

// Reads to the end, into room for the size the file says it has and one byte more, to find the
// end there (a stream says none); a file that grows while it is read is read on to its new end.
bool read_to_end(std::FILE* stream, std::size_t expected, std::size_t limit, malloc_bytes& data,
                 std::size_t& size) {
    std::size_t room = expected + 1;
    if (!resize(data, room)) {
        return false;
    }
    size = 0;
    for (;;) {
        size += std::fread(data.get() + size, 1, room - size, stream);
        if (std::ferror(stream) || size > limit) {
            return false;
        }
        if (size < room) { // at the end
            return true;
        }
        room = room > limit / 2 ? limit + 1 : room * 2;
        if (!resize(data, room)) {
            return false;
        }
    }
}

} // namespace

std::optional<input_bytes> read_input(const std::string& path, std::size_t limit) {
    const std::unique_ptr<std::FILE, closer> file(path == "-" ? stdin
                                                              : platform::open_for_reading(path));
    const auto facts = file ? platform::describe(file.get()) : std::nullopt;
    if (!facts || facts->kind == platform::file_kind::directory ||
        (facts->kind == platform::file_kind::regular && facts->size > limit)) {
        return std::nullopt; // a file known to be too large is not read at all
    }
    if (facts->kind == platform::file_kind::regular && path != "-") {
        if (auto copy = platform::copy_file(file.get(), limit)) {
            return input_bytes(std::move(*copy));
        }
    }
    const std::uint64_t expected =
        facts->kind == platform::file_kind::regular ? facts->size : std::uint64_t{1} << 18;
    malloc_bytes data;
    std::size_t size = 0;
    if (!read_to_end(file.get(), static_cast<std::size_t>(std::min<std::uint64_t>(expected, limit)),
                     limit, data, size) ||
        size == 0) {
        return std::nullopt;
    }
    return input_bytes(std::move(data), size);
}

} // namespace pindrel
