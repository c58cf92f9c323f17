#include "decode/input.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace pindrel {

void image_input::closer::operator()(std::FILE* file) const {
    if (file != stdin) {
        std::fclose(file);
    }
}

namespace {

bool read_to_end(std::FILE* stream, std::vector<std::uint8_t>& out) {
    std::size_t size = 0;
    for (;;) {
        if (out.size() - size < 65536) {
            if (out.size() >= image_input::max_streamed) {
                return false;
            }
            out.resize(std::max<std::size_t>(out.size() * 2, 1 << 18));
        }
        size += std::fread(out.data() + size, 1, out.size() - size, stream);
        if (std::ferror(stream)) {
            return false;
        }
        if (std::feof(stream)) {
            out.resize(size);
            return true;
        }
    }
}

} // namespace

std::optional<image_input> open_input(const std::string& path) {
    image_input input;
    input.file.reset(path == "-" ? stdin : platform::open_for_reading(path));
    const auto facts = input.file ? platform::describe(input.file.get()) : std::nullopt;
    if (!facts || facts->kind == platform::file_kind::directory) {
        return std::nullopt;
    }
    if (facts->kind == platform::file_kind::regular) {
        input.size = facts->size;
        return input;
    }
    if (!read_to_end(input.file.get(), input.bytes) || input.bytes.empty()) {
        return std::nullopt;
    }
    input.size = input.bytes.size();
    input.file.reset();
    return input;
}

input_reader::input_reader(image_input& input) : input_(input) {
    if (input_.file) {
        std::rewind(input_.file.get());
    }
}

std::size_t input_reader::read(void* into, std::size_t count) {
    count = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, input_.size - std::min(position_, input_.size)));
    std::size_t done = count;
    if (input_.file) {
        done = std::fread(into, 1, count, input_.file.get());
        if (done < count) {
            input_.size = position_ + done; // the file got shorter: it ends here now
        }
    } else if (count > 0) {
        std::memcpy(into, input_.bytes.data() + position_, count);
    }
    position_ += done;
    return done;
}

void input_reader::skip(std::uint64_t count) {
    if (!input_.file) {
        position_ += std::min(count, input_.size - std::min(position_, input_.size));
        return;
    }
    // Reading forward needs no seek, which keeps this to standard C on every platform.
    char scratch[4096];
    while (count > 0 && !at_end()) {
        const std::size_t step =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof scratch));
        const std::size_t done = read(scratch, step);
        if (done == 0) {
            break;
        }
        count -= done;
    }
}

} // namespace pindrel
