// Runs a program, or a function in a child process, with its output captured.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct process_result {
    std::string out;
    std::string err;
    int exit_status = -1; // -1 when ended by a signal
    int signal = 0;
    // The status a shell shows: the exit status, or 128 and the signal's number.
    int shell_status() const { return signal != 0 ? 128 + signal : exit_status; }
    bool timed_out = false; // killed at the time limit
};

struct process_options {
    std::optional<std::string> input{};   // bytes for standard input; /dev/null when absent
    bool close_input = false;             // start with standard input closed
    std::string output_path{};            // send standard output to this file instead
    bool output_read_write = false;       // the file opened for reading and writing (`1<>FILE`)
    bool close_output = false;            // start with standard output closed
    bool output_unread = false;           // standard output a pipe whose reader is gone
    bool empty_argv = false;              // start with no argument vector at all, not even argv[0]
    std::function<void()> before_exec{};  // runs in the child, just before the program starts
    std::function<void(int)> meanwhile{}; // runs beside the program, given its process id
    // Past this, by the clock, the program is killed: a test that hangs fails instead.
    std::chrono::milliseconds time_limit{60'000};
};

process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const process_options& options = {});

// Runs `body()` in a forked child of this process, with the streams as `options` say; what it
// returns is the child's exit status.
process_result run_in_child(const std::function<int()>& body, const process_options& options = {});
