/*
 * Opens the path with stdio and lets fstat decide: a regular file is returned as it is, while a
 * pipe or device is drained into memory and replaced by a stream over those bytes.
 */
#include "cli/input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pindrel {

void image_source::closer::operator()(std::FILE* file) const {
    if (file != stdin) {
        std::fclose(file);
    }
}

namespace {

bool read_to_end(int fd, std::vector<unsigned char>& out) {
    std::size_t size = 0;
    for (;;) {
        // Leaves at least 64 KiB free for each read: the buffer goes from 0 to 262144 bytes, then
        // doubles up to 2^30, where running short again refuses the stream.
        if (out.size() - size < 65536) {
            if (out.size() >= image_source::max_streamed) {
                return false;
            }
            out.resize(std::max<std::size_t>(out.size() * 2, 1 << 18));
        }
        const ssize_t n = read(fd, out.data() + size, out.size() - size);
        if (n == 0) {
            out.resize(size);
            return true;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
        // An interrupted read returns -1, which adds 0 here and is tried again.
        size += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    }
}

} // namespace

std::optional<image_source> open_image(const std::string& path) {
    image_source source;
    source.file.reset(path == "-" ? stdin : std::fopen(path.c_str(), "rb"));
    struct stat info {};
    if (!source.file || fstat(fileno(source.file.get()), &info) != 0 || S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    if (S_ISREG(info.st_mode)) {
        return source;
    }
    if (!read_to_end(fileno(source.file.get()), source.bytes) || source.bytes.empty()) {
        return std::nullopt;
    }
    // This stream reads out of `bytes`, which must outlive it unresized; `file` is declared later,
    // so it is destroyed first.
    source.file.reset(fmemopen(source.bytes.data(), source.bytes.size(), "rb"));
    if (!source.file) {
        return std::nullopt;
    }
    return source;
}

} // namespace pindrel
