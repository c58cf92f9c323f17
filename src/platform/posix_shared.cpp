// What POSIX systems and WASI do alike: the command line comes as UTF-8 already, and a file is
// described by fstat.
#include <sys/stat.h>

#include <cerrno>

#include "platform/platform.h"

namespace pindrel::platform {

std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv[i]; ++i) {
        args.emplace_back(argv[i]);
    }
    return args;
}

std::optional<file_facts> describe(std::FILE* file) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) {
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        return file_facts{file_kind::directory, 0};
    }
    if (S_ISREG(info.st_mode)) {
        return file_facts{file_kind::regular, static_cast<std::uint64_t>(info.st_size)};
    }
    return file_facts{file_kind::stream, 0};
}

bool broken_pipe(int error_number) {
    return error_number == EPIPE;
}

} // namespace pindrel::platform
