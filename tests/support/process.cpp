/*
 * Forks a child with its standard streams redirected, gathers its output and errors through pipes
 * until both close or the time limit passes, then reaps it and reports how it ended. Both public
 * functions go through run_forked: one passes a body that replaces the child with a program, the
 * other the caller's own function.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <stdexcept>
#include <thread>

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

} // namespace

process_result run_forked(const std::function<int()>& child, const process_options& options) {
    int in[2], out[2], err[2];
    check(pipe(in) == 0 && pipe(out) == 0 && pipe(err) == 0, "pipe");
    // If the child ends without reading its input, write() now fails and the loop below stops; the
    // signal would end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    if (options.output_unread) {
        // Before the child starts, so that its first write already finds no reader.
        close(out[0]);
        out[0] = -1;
    }

    const pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        if (options.close_input) {
            close(0);
        } else if (options.input) {
            dup2(in[0], 0);
        } else {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
        }
        if (options.close_output) {
            close(1);
        } else if (options.output_path.empty()) {
            dup2(out[1], 1);
        } else {
            const int file =
                options.output_read_write
                    ? open(options.output_path.c_str(), O_RDWR | O_CREAT, 0644)
                    : open(options.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(file, 1);
        }
        dup2(err[1], 2);
        // The streams are in place by now. An inherited copy of in[1] would keep the child from
        // seeing the end of its own input.
        for (int fd = 3; fd < 256; ++fd) {
            close(fd);
        }
        // _exit skips the exit handlers and buffered output copied from the parent. Only the low 8
        // bits of the result reach waitpid: 256 reads as 0.
        _exit(child());
    }

    close(in[0]);
    // While the parent holds a write end, read() can't report the end of that stream.
    close(out[1]);
    close(err[1]);
    if (options.input) {
        // Small inputs only: the pipe buffer holds them, so no writer thread is needed.
        const auto& data = *options.input;
        for (std::size_t done = 0; done < data.size();) {
            const ssize_t n = write(in[1], data.data() + done, data.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    close(in[1]);

    std::thread beside;
    if (options.meanwhile) {
        beside = std::thread(options.meanwhile, static_cast<int>(pid));
    }
    process_result result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // An unread output has descriptor -1, which poll skips, so only the error stream is waited
    // for.
    int open_count = out[0] >= 0 ? 2 : 1;
    char buffer[65536];
    const auto deadline = std::chrono::steady_clock::now() + options.time_limit;
    while (open_count > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The wait shrinks towards one deadline: after 20 of 60 seconds, 40 remain. Below zero it
        // becomes 0, as a negative timeout would wait without limit.
        const int ready = poll(fds, 2, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        check(ready >= 0, "poll");
        if (ready == 0) {
            kill(pid, SIGKILL);
            result.timed_out = true;
            for (auto& fd : fds) {
                if (fd.fd >= 0) {
                    close(fd.fd);
                }
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hangup may come without POLLIN, so any event leads to a read, which returns 0 at
            // the end.
            if (fds[i].fd >= 0 && fds[i].revents != 0) {
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open_count;
                }
            }
        }
    }
    // Joined before waitpid: until the child is reaped, its process id can't pass to another
    // process while the callback uses it.
    if (beside.joinable()) {
        beside.join();
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const process_options& options) {
    return run_forked(
        [&] {
            std::vector<char*> argv;
            if (!options.empty_argv) {
                argv.push_back(const_cast<char*>(program.c_str()));
                for (const auto& a : args) {
                    argv.push_back(const_cast<char*>(a.c_str()));
                }
            }
            argv.push_back(nullptr);
            if (options.before_exec) {
                options.before_exec();
            }
            char* envp[] = {nullptr};
            execve(program.c_str(), argv.data(), envp);
            // Reached only when execve fails; shells use 127 for a command not found.
            return 127;
        },
        options);
}

process_result run_in_child(const std::function<int()>& body, const process_options& options) {
    return run_forked(body, options);
}
