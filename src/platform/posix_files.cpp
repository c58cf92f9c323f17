// POSIX systems: the files a run writes (platform.h), named into place by a process of the
// run's own, the namer, started before the box closes and never in it. It waits on a socket:
// one byte from the run, and it renames each prepared file over its path, in order, then ends
// with status 0; the socket closed without it (the run refused, failed, or was ended by the box
// or a signal), and it removes them. The run waits for it to end, and reads its status.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/box_state.h"
#include "platform/posix_files.h"

namespace pindrel::platform {

namespace {

constexpr char commit_byte = 'y';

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

// Where a file is written: a link is followed to the file it names.
std::string target_of(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = realpath(path.c_str(), nullptr)) {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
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

// The namer's whole life, in the child: only calls that are safe after fork.
[[noreturn]] void name_when_told(int from_run, const std::vector<prepared_file>& files) {
    char told = 0;
    ssize_t got = 0;
    do {
        got = read(from_run, &told, 1);
    } while (got < 0 && errno == EINTR);
    std::size_t named = 0;
    if (got == 1 && told == commit_byte) {
        while (named < files.size() &&
               rename(files[named].temp.c_str(), files[named].path.c_str()) == 0) {
            ++named;
        }
    }
    for (std::size_t i = named; i < files.size(); ++i) {
        unlink(files[i].temp.c_str());
    }
    _exit(named == files.size() && got == 1 ? 0 : 1);
}

void close_streams(output_files::state& s) {
    for (auto& file : s.files) {
        if (file.stream) {
            std::fclose(file.stream);
            file.stream = nullptr;
        }
    }
}

// Tells the namer (or, with `commit` false, lets it go) and waits for its answer.
bool end_namer(output_files::state& s, bool commit) {
    if (s.namer <= 0) {
        return false;
    }
    bool told = false;
    if (commit) {
        ssize_t sent = 0;
        do { // a namer gone is an answer, not a signal that ends the run
            sent = send(s.to_namer, &commit_byte, 1, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        told = sent == 1;
    }
    close(s.to_namer);
    box_state::set_namer({});
    int status = 0;
    pid_t ended = 0;
    do {
        ended = waitpid(s.namer, &status, 0);
    } while (ended < 0 && errno == EINTR);
    s.namer = -1;
    return told && ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

output_files::output_files() : state_(std::make_unique<state>()) {}

output_files::~output_files() {
    close_streams(*state_);
    end_namer(*state_, false);
}

bool output_files::prepare(const std::vector<std::string>& paths) {
    auto& s = *state_;
    for (const auto& path : paths) {
        prepared_file file{target_of(path), "", nullptr};
        const int fd = make_beside(file.path, file.temp);
        if (fd >= 0) {
            fchmod(fd, mode_for(file.path));
            file.stream = fdopen(fd, "wb");
            if (!file.stream) {
                close(fd);
            }
        }
        if (!file.stream) {
            if (fd >= 0) {
                unlink(file.temp.c_str());
            }
            for (auto& made : s.files) {
                std::fclose(made.stream);
                unlink(made.temp.c_str());
            }
            s.files.clear();
            return false;
        }
        s.files.push_back(std::move(file));
    }
    int pipe_ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pipe_ends) != 0) {
        for (auto& made : s.files) {
            std::fclose(made.stream);
            unlink(made.temp.c_str());
        }
        s.files.clear();
        return false;
    }
    s.namer = fork();
    if (s.namer == 0) {
        // Nothing of the run's but the pipe: the namer holds none of its streams open.
        for (int fd = 0; fd < pipe_ends[0]; ++fd) {
            close(fd);
        }
        for (int fd = pipe_ends[0] + 1; fd < 1024; ++fd) {
            close(fd);
        }
        name_when_told(pipe_ends[0], s.files);
    }
    close(pipe_ends[0]);
    s.to_namer = pipe_ends[1];
    fcntl(s.to_namer, F_SETFD, FD_CLOEXEC);
    if (s.namer < 0) {
        close(s.to_namer);
        for (auto& made : s.files) {
            std::fclose(made.stream);
            made.stream = nullptr;
            unlink(made.temp.c_str());
        }
        s.files.clear();
        return false;
    }
    return true;
}

std::FILE* output_files::stream(std::size_t i) const {
    return state_->files[i].stream;
}

bool output_files::commit() {
    auto& s = *state_;
    bool written = true;
    for (auto& file : s.files) {
        written = std::fflush(file.stream) == 0 && !std::ferror(file.stream) && written;
    }
    close_streams(s);
    return end_namer(s, written) && written;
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
    }
    return rights;
}

} // namespace pindrel::platform
