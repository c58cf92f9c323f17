// What differs between operating systems, behind one small interface: the start of a run,
// the command line, files, and the decoder's box. posix.cpp and windows.cpp implement it; on
// Linux, linux.cpp adds a sandbox (additions.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pindrel::platform {

// Once, first thing: standard input and output carry bytes unchanged.
void prepare_process();

// The command line, each argument as UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// The characters that end a folder's name in a path.
std::string_view folder_separators();

// Opens a file for reading in binary mode; the path is UTF-8. Null when it cannot.
std::FILE* open_for_reading(const std::string& path);

enum class file_kind { regular, directory, stream };
struct file_facts {
    file_kind kind = file_kind::stream;
    std::uint64_t size = 0; // of a regular file
};
// What an open file is; empty when the system cannot tell.
std::optional<file_facts> describe(std::FILE* file);

struct box_rules {
    std::chrono::milliseconds cpu_time{0}; // processor time the rest of the run may use
    int input_descriptor = -1;             // the file decoding still reads; -1 for none
};

// Closes the decoder's box around the rest of the run, before the decoder reads a byte:
//  - a fault while decoding (see box_state.h) ends the run with the box's fault message;
//  - so does using more processor time than the rules allow;
//  - where the system has a sandbox, the process can no longer open files, start programs
//    or reach the network: it can read its input, write its output, and use memory.
// False when a guard cannot be set up; the run must not decode then.
bool close_box(const box_rules& rules);

} // namespace pindrel::platform
