// The files a run writes, as POSIX systems keep them (posix_files.cpp), and what the box needs
// of them: the descriptors the run writes them and the namer by, and the namer's process.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pindrel::platform {

struct prepared_file {
    std::string path; // where it goes
    std::string temp; // where it is written; empty for a file written into as it is
    std::FILE* stream;
};

struct output_files::state {
    std::vector<prepared_file> files;
    pid_t namer = -1;  // the process that names them into place
    int to_namer = -1; // the socket it is told by
};

struct output_files::access {
    static const state& of(const output_files& files) { return *files.state_; }
};

// What the run may still do with its files once the box has closed: write these descriptors,
// and tell the namer, hear its answer and wait for it.
struct writing_rights {
    std::vector<int> descriptors;
    pid_t namer = -1;
    int namer_socket = -1; // written (among the descriptors) and read: the namer's answer
};
writing_rights rights_of(const output_files* files);

} // namespace pindrel::platform
