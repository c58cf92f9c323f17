// WebAssembly (wasm32-wasi): the module sees no file system at all. Its host (npm/lib/host.js)
// opens the one image the command line names, when the module asks for it, and hands it in
// as the module's standard input; and it keeps the box: it counts the processor time, and ends
// a run whose decoding traps, with the exits given here. What the host offers besides WASI
// comes in as the imports of the module "pindrel".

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
// A descriptor the module may write a new file to, prepared by the host beside the path (UTF-8,
// `length` bytes); -1 when it cannot be.
__attribute__((import_module("pindrel"), import_name("open_output"))) int
pindrel_open_output(const char* path, std::size_t length);
// Every file prepared named into place (`commit` 1; then 1 when all were), or removed.
__attribute__((import_module("pindrel"), import_name("name_outputs"))) int
pindrel_name_outputs(int commit);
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

bool output_files::prepare(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        const int fd = pindrel_open_output(path.data(), path.size());
        std::FILE* stream = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (!stream) {
            for (std::FILE* made : state_->streams) {
                std::fclose(made);
            }
            state_->streams.clear();
            pindrel_name_outputs(0);
            return false;
        }
        state_->streams.push_back(stream);
    }
    return true;
}

std::FILE* output_files::stream(std::size_t i) const {
    return state_->streams[i];
}

bool output_files::commit() {
    bool written = true;
    for (std::FILE* stream : state_->streams) {
        written = std::fflush(stream) == 0 && !std::ferror(stream) && written;
        written = std::fclose(stream) == 0 && written;
    }
    state_->ended = true;
    return pindrel_name_outputs(written ? 1 : 0) == 1 && written;
}

bool box::close(std::chrono::milliseconds cpu_time, const output_files*) {
    return pindrel_close_box(cpu_time.count(), on_fault_.data(), on_fault_.size(), fault_status_,
                             on_cpu_time_.data(), on_cpu_time_.size(), cpu_time_status_) == 1;
}

void box::run_decoding(void (*work)(void*), void* context) {
    pindrel_run_decoding(work, context);
}

} // namespace pindrel::platform
