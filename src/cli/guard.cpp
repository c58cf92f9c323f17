/*
 * Runs a piece of work in a forked child, so that a crash or a hang while it decodes does not take
 * the caller down. The child reports over a pipe, first the pixel count and then a mark that
 * decoding is over; the parent stretches its deadline by the count and stops timing at the mark.
 * How the child ended then decides between no result, its exit status, and the parent dying by the
 * same signal.
 */
#include "cli/guard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pindrel {

namespace {

using clock = std::chrono::steady_clock;

constexpr char decoded_mark = 'D';

void send(int fd, const void* data, std::size_t size) {
    // Only the parent reads this pipe; if it is gone, the child is killed anyway.
    while (write(fd, data, size) < 0 && errno == EINTR) {
    }
}

int wait_for(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Ends this process the way the child ended, so a shell sees the same signal.
[[noreturn]] void die_like(int signal_number) {
    // Death by a signal does not flush stdio, so buffered output has to go out first.
    std::fflush(nullptr);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    _exit(128 + signal_number);
}

} // namespace

// Must be sent before `decoded`, because the parent tells the two messages apart only by their
// position in the stream.
void decode_progress::claimed(std::uint64_t pixels) const {
    send(fd, &pixels, sizeof pixels);
}

void decode_progress::decoded() const {
    send(fd, &decoded_mark, 1);
}

std::optional<int> run_guarded(const std::function<int(const decode_progress&)>& work,
                               decode_deadline limits) {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    // Output still buffered at the fork would be copied into the child and written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(channel[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int status = work(decode_progress{channel[1]});
        std::fflush(nullptr);
        _exit(status);
    }
    // While the parent held this end open, read would not report the end of the stream when the
    // child exits.
    close(channel[1]);

    // Progress arrives as 8 bytes of claimed pixel count, then the decoded mark.
    const auto start = clock::now();
    auto deadline = start + limits.base;
    unsigned char message[9];
    std::size_t received = 0;
    bool decoded = false;
    bool killed = false;
    while (!decoded) {
        // Rounding up keeps a remainder of 0.4 ms as 1 ms; rounded down to 0 it would count as
        // time run out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
        pollfd waiting{channel[0], POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&waiting, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        const ssize_t n = read(channel[0], message + received, sizeof message - received);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break; // the child has ended
        }
        const std::size_t before = received;
        received += static_cast<std::size_t>(n);
        if (before < 8 && received >= 8) {
            std::uint64_t pixels;
            std::memcpy(&pixels, message, sizeof pixels);
            pixels = std::min<std::uint64_t>(pixels, std::uint64_t{1} << 32); // beyond any decoder
            // Counted from the start, not from the arrival of the count, so a late report gains no
            // time.
            deadline = start + limits.base +
                       std::chrono::duration_cast<clock::duration>(limits.per_pixel *
                                                                   static_cast<double>(pixels));
        }
        decoded = received == sizeof message;
    }
    close(channel[0]);

    const int status = wait_for(child);
    // A signal before the mark gives no result; an ordinary exit before it still returns its
    // status below.
    if (killed || (!decoded && !WIFEXITED(status))) {
        return std::nullopt;
    }
    if (WIFSIGNALED(status)) {
        die_like(WTERMSIG(status));
    }
    return WEXITSTATUS(status);
}

} // namespace pindrel
