// POSIX systems: the files a run writes (platform.h), named into place by a process of the
// run's own, the namer, started before the box closes and never in it. It waits on a socket:
// one byte from the run, and it renames each prepared file over its path, in order, answers
// with which could not be and why, and ends; the socket closed without it (the run refused,
// failed, or was ended by the box or a signal), and it removes them. The run waits for it to
// end. A path that is not a regular file (a device, a FIFO, a socket, a link to one) is opened
// as it is and written into; the namer has nothing to do for it.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/box_state.h"
#include "platform/posix_files.h"

namespace pindrel::platform {

namespace {

constexpr char commit_byte = 'y';

// The namer's answer: the file it could not name, or none (-1), and the system's reason.
struct namer_answer {
    std::int32_t file = -1;
    std::int32_t error = 0;
};

// The mode a prepared file takes: the one the file has, or the one a new file would have.
mode_t mode_for(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 07777;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Where a path leads: each link at its end followed to what it names, whether or not that is
// there yet (a shell's `>` makes the file a dangling link names). At most 40 links, as the
// system follows them.
std::string followed(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            return path;
        }
        target.resize(static_cast<std::size_t>(length));
        const auto slash = path.rfind('/');
        path = target[0] == '/' || slash == std::string::npos ? target
                                                              : path.substr(0, slash + 1) + target;
    }
    return path;
}

// A new file beside `path`: `.NAME.pindrel-XXXXXX` in its folder.
int make_beside(const std::string& path, std::string& temp) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    temp = folder + "." + name + ".pindrel-XXXXXX";
    return mkostemp(temp.data(), O_CLOEXEC);
}

// The descriptor to write `path` through, and where: a new file beside it, or, for what is not
// a regular file, the thing itself, opened as it is (never truncated, never made). -1, with
// errno set, when neither can be; a folder is refused as the system refuses to write one.
int open_for(prepared_file& file) {
    struct stat info {};
    if (stat(file.path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        if (!S_ISREG(info.st_mode)) {
            return open(file.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        }
    }
    file.path = followed(file.path);
    const int fd = make_beside(file.path, file.temp);
    if (fd >= 0) {
        fchmod(fd, mode_for(file.path));
    } else {
        file.temp.clear();
    }
    return fd;
}

bool retry(ssize_t done) {
    return done < 0 && errno == EINTR;
}

// The namer's whole life, in the child: only calls that are safe after fork.
[[noreturn]] void name_when_told(int from_run, const std::vector<prepared_file>& files) {
    char told = 0;
    ssize_t got = 0;
    do {
        got = read(from_run, &told, 1);
    } while (retry(got));
    const bool commit = got == 1 && told == commit_byte;
    namer_answer answer;
    std::size_t named = 0;
    for (; commit && named < files.size(); ++named) {
        if (!files[named].temp.empty() &&
            rename(files[named].temp.c_str(), files[named].path.c_str()) != 0) {
            answer = {static_cast<std::int32_t>(named), errno};
            break;
        }
    }
    for (std::size_t i = named; i < files.size(); ++i) {
        if (!files[i].temp.empty()) {
            unlink(files[i].temp.c_str());
        }
    }
    if (commit) {
        ssize_t sent = 0;
        do {
            sent = send(from_run, &answer, sizeof answer, MSG_NOSIGNAL);
        } while (retry(sent));
    }
    _exit(0);
}

void close_streams(output_files::state& s) {
    for (auto& file : s.files) {
        if (file.stream) {
            std::fclose(file.stream);
            file.stream = nullptr;
        }
    }
}

// Every prepared file closed and its new file removed.
void remove_prepared(output_files::state& s) {
    close_streams(s);
    for (auto& made : s.files) {
        if (!made.temp.empty()) {
            unlink(made.temp.c_str());
        }
    }
    s.files.clear();
}

// Tells the namer (or, with `commit` false, lets it go), hears its answer and waits for it to
// end. The answer: none when every file was named into place.
std::optional<write_failure> end_namer(output_files::state& s, bool commit) {
    const write_failure unanswered{0, EIO};
    if (s.namer <= 0) {
        return unanswered;
    }
    namer_answer answer{0, EIO};
    if (commit) {
        ssize_t done = 0;
        do { // a namer gone is an answer, not a signal that ends the run
            done = send(s.to_namer, &commit_byte, 1, MSG_NOSIGNAL);
        } while (retry(done));
        if (done == 1) {
            do {
                done = recv(s.to_namer, &answer, sizeof answer, MSG_WAITALL);
            } while (retry(done));
            if (done != sizeof answer) {
                answer = {0, EIO};
            }
        }
    }
    close(s.to_namer);
    box_state::set_namer({});
    int status = 0;
    pid_t ended = 0;
    do {
        ended = waitpid(s.namer, &status, 0);
    } while (ended < 0 && errno == EINTR);
    s.namer = -1;
    if (answer.file < 0) {
        return std::nullopt;
    }
    return write_failure{static_cast<std::size_t>(answer.file), answer.error};
}

} // namespace

std::optional<file_identity> identify(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        return file_identity{static_cast<std::uint64_t>(info.st_dev),
                             static_cast<std::uint64_t>(info.st_ino), "",
                             !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)};
    }
    // Not there yet: the folder it would be made in, and its name there.
    const std::string target = followed(path);
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return file_identity{static_cast<std::uint64_t>(info.st_dev),
                         static_cast<std::uint64_t>(info.st_ino),
                         slash == std::string::npos ? target : target.substr(slash + 1), false};
}

output_files::output_files() : state_(std::make_unique<state>()) {}

output_files::~output_files() {
    close_streams(*state_);
    end_namer(*state_, false);
}

std::optional<write_failure> output_files::prepare(const std::vector<std::string>& paths) {
    auto& s = *state_;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        prepared_file file{paths[i], "", nullptr};
        const int fd = open_for(file);
        const int opened = errno;
        if (fd >= 0) {
            file.stream = fdopen(fd, "wb");
            if (!file.stream) {
                close(fd);
            }
        }
        if (!file.stream) {
            if (!file.temp.empty()) {
                unlink(file.temp.c_str());
            }
            remove_prepared(s);
            return write_failure{i, fd < 0 ? opened : EIO};
        }
        s.files.push_back(std::move(file));
    }
    int pipe_ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pipe_ends) != 0) {
        const int error = errno;
        remove_prepared(s);
        return write_failure{0, error};
    }
    s.namer = fork();
    if (s.namer == 0) {
        // Nothing of the run's but the socket: the namer holds none of its streams open.
        for (int fd = 0; fd < pipe_ends[0]; ++fd) {
            close(fd);
        }
        for (int fd = pipe_ends[0] + 1; fd < 1024; ++fd) {
            close(fd);
        }
        name_when_told(pipe_ends[0], s.files);
    }
    const int forked = errno;
    close(pipe_ends[0]);
    s.to_namer = pipe_ends[1];
    fcntl(s.to_namer, F_SETFD, FD_CLOEXEC);
    if (s.namer < 0) {
        close(s.to_namer);
        remove_prepared(s);
        return write_failure{0, forked};
    }
    return std::nullopt;
}

std::FILE* output_files::stream(std::size_t i) const {
    return state_->files[i].stream;
}

std::optional<write_failure> output_files::commit() {
    auto& s = *state_;
    std::optional<write_failure> failed;
    for (std::size_t i = 0; i < s.files.size(); ++i) {
        std::FILE* stream = s.files[i].stream;
        const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
        if (!written && !failed) {
            failed = write_failure{i, errno != 0 ? errno : EIO};
        }
    }
    close_streams(s);
    const auto named = end_namer(s, !failed);
    return failed ? failed : named;
}

writing_rights rights_of(const output_files* files) {
    writing_rights rights;
    if (!files) {
        return rights;
    }
    const auto& s = output_files::access::of(*files);
    for (const auto& file : s.files) {
        rights.descriptors.push_back(fileno(file.stream));
    }
    rights.namer = s.namer;
    if (rights.namer > 0) {
        rights.descriptors.push_back(s.to_namer);
        rights.namer_socket = s.to_namer;
    }
    return rights;
}

} // namespace pindrel::platform
