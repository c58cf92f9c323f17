// WebAssembly (wasm32-wasi): the module sees no file system at all. Its host (npm/lib/host.js)
// opens the one image the command line names, when the module asks for it, and hands it in
// as the module's standard input; and it keeps the box: it counts the processor time, and ends
// a run whose decoding traps, with the exits given here. What the host offers besides WASI
// comes in as the imports of the module "pindrel".

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/platform.h"

extern "C" {
// Starts counting the processor time that decoding may use, from now; the exits are copied.
__attribute__((import_module("pindrel"), import_name("close_box"))) int
pindrel_close_box(std::int64_t cpu_milliseconds, const char* fault_message,
                  std::size_t fault_length, int fault_status, const char* time_message,
                  std::size_t time_length, int time_status);
// Calls pindrel_call_back(work, context) as the decoder's work, watched.
__attribute__((import_module("pindrel"), import_name("run_decoding"))) void
pindrel_run_decoding(void (*work)(void*), void* context);
// 1 when the host has opened the file at the path (UTF-8, `length` bytes) as the module's
// standard input, in place of its own.
__attribute__((import_module("pindrel"), import_name("open_input"))) int
pindrel_open_input(const char* path, std::size_t length);
// A descriptor the module may write the file at the path (UTF-8, `length` bytes) through: a new
// file the host prepared beside it, or what is not a regular file, opened as it is; when it
// cannot be, minus the reason's error number.
__attribute__((import_module("pindrel"), import_name("open_output"))) int
pindrel_open_output(const char* path, std::size_t length);
// Every file prepared named into place (`commit` 1), or removed: 0 when all were, else the
// number of the first that was not, times 256, plus the reason's error number.
__attribute__((import_module("pindrel"), import_name("name_outputs"))) int
pindrel_name_outputs(int commit);
// What the path (UTF-8, `length` bytes) names, as platform.h's identify says: 0 when nothing
// the host can tell; else 1 for a file there (a regular file or a folder), 2 for what is not a
// regular file, 3 for a file not made yet, whose name in its folder the host writes at `name`
// (at most `room` bytes) and its length at `name_length`. `numbers` gets the device and the
// file's number (of a file not made yet, its folder's), little-endian.
__attribute__((import_module("pindrel"), import_name("identify"))) int
pindrel_identify(const char* path, std::size_t length, std::uint64_t* numbers, char* name,
                 std::size_t room, std::size_t* name_length);
// 1 when the host's paths may separate folders with a backslash too (Windows).
__attribute__((import_module("pindrel"), import_name("backslash_paths"))) int
pindrel_backslash_paths();
}

// The host's way back into the module, for run_decoding.
extern "C" __attribute__((export_name("pindrel_call_back"))) void
pindrel_call_back(void (*work)(void*), void* context) {
    work(context);
}

namespace pindrel::platform {

void prepare_process() {
    // The host's streams carry bytes unchanged.
}

std::string_view folder_separators() {
    return pindrel_backslash_paths() ? "/\\" : "/";
}

// The host opens the file, which the module then reads as its standard input.
std::FILE* open_for_reading(const std::string& path) {
    if (pindrel_open_input(path.data(), path.size()) != 1) {
        return nullptr;
    }
    std::clearerr(stdin); // the end of a file read before is not this one's
    return stdin;
}

std::optional<file_identity> identify(const std::string& path) {
    std::uint64_t numbers[2] = {0, 0};
    std::string name(4096, '\0');
    std::size_t name_length = 0;
    const int kind = pindrel_identify(path.data(), path.size(), numbers, name.data(), name.size(),
                                      &name_length);
    if (kind < 1 || kind > 3) {
        return std::nullopt;
    }
    name.resize(kind == 3 ? std::min(name_length, name.size()) : 0);
    return file_identity{numbers[0], numbers[1], name, kind == 2};
}

// The host's files are read.
std::optional<system_bytes> copy_file(std::FILE*, std::size_t) {
    return std::nullopt;
}

// The host prepares the files, names them into place or removes them, and removes them itself
// when a run ends otherwise.
struct output_files::state {
    std::vector<std::FILE*> streams;
    bool ended = false;
};

output_files::output_files() : state_(std::make_unique<state>()) {}

output_files::~output_files() {
    if (!state_->ended && !state_->streams.empty()) {
        for (std::FILE* stream : state_->streams) {
            std::fclose(stream);
        }
        pindrel_name_outputs(0);
    }
}

std::optional<write_failure> output_files::prepare(const std::vector<std::string>& paths) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const int fd = pindrel_open_output(paths[i].data(), paths[i].size());
        std::FILE* stream = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (!stream) {
            for (std::FILE* made : state_->streams) {
                std::fclose(made);
            }
            state_->streams.clear();
            pindrel_name_outputs(0);
            return write_failure{i, fd < 0 ? -fd : EIO};
        }
        state_->streams.push_back(stream);
    }
    return std::nullopt;
}

std::FILE* output_files::stream(std::size_t i) const {
    return state_->streams[i];
}

std::optional<write_failure> output_files::commit() {
    std::optional<write_failure> failed;
    for (std::size_t i = 0; i < state_->streams.size(); ++i) {
        std::FILE* stream = state_->streams[i];
        const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
        if (!written && !failed) {
            failed = write_failure{i, errno != 0 ? errno : EIO};
        }
        std::fclose(stream);
    }
    state_->ended = true;
    const int named = pindrel_name_outputs(failed ? 0 : 1);
    if (failed || named == 0) {
        return failed;
    }
    return write_failure{static_cast<std::size_t>(named >> 8), named & 255};
}

bool box::close(std::chrono::milliseconds cpu_time, const output_files*) {
    return pindrel_close_box(cpu_time.count(), on_fault_.data(), on_fault_.size(), fault_status_,
                             on_cpu_time_.data(), on_cpu_time_.size(), cpu_time_status_) == 1;
}

void box::run_decoding(void (*work)(void*), void* context) {
    pindrel_run_decoding(work, context);
}

} // namespace pindrel::platform
