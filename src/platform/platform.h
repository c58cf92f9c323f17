// What differs between operating systems, behind one small interface: the start of a run,
// the command line, files, and the box that decoding runs in. posix.cpp (with linux.cpp or
// no_additions.cpp), windows.cpp and wasi.cpp implement it, the first and the last sharing
// posix_shared.cpp; box_state.cpp holds what the box's handlers read.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// Bytes in memory that the system made for this process alone, freed as it made them.
class system_bytes {
  public:
    using release = void (*)(const std::uint8_t* bytes, std::size_t size);
    system_bytes(const std::uint8_t* bytes, std::size_t size, release free)
        : bytes_(bytes), size_(size), free_(free) {}
    system_bytes(system_bytes&& other) noexcept
        : bytes_(std::exchange(other.bytes_, nullptr)), size_(other.size_), free_(other.free_) {}
    system_bytes(const system_bytes&) = delete;
    system_bytes& operator=(const system_bytes&) = delete;
    system_bytes& operator=(system_bytes&&) = delete;
    ~system_bytes() {
        if (bytes_) {
            free_(bytes_, size_);
        }
    }
    std::span<const std::uint8_t> bytes() const { return {bytes_, size_}; }

  private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    release free_;
};

// The whole of an open regular file, up to `limit` bytes, copied by the system into memory of
// this process's own, where it can do that for much less than reading it costs (Linux: within
// the kernel, into memory it maps but once): a copy, beyond another program's reach as the
// file itself is not. Empty where the system cannot, or the file is empty or beyond `limit`:
// the file is read then.
std::optional<system_bytes> copy_file(std::FILE* file, std::size_t limit);

// Whether a write that just failed, with `error_number` in errno, failed because the pipe it
// wrote to has no reader any more.
bool broken_pipe(int error_number);

// How the box ends a run: this message on standard error, then this exit status. The message
// is copied when the box closes; a longer one is cut at 8 KiB.
struct box_exit {
    std::string_view message;
    int status = 1;
};

struct box_rules {
    std::chrono::milliseconds cpu_time{0}; // processor time the rest of the run may use
    box_exit on_fault;                     // a crash while decoding
    box_exit on_cpu_time;                  // the processor time spent while decoding
};

// Closes the box around the rest of the run, before the decoder reads a byte:
//  - a fault while decoding ends the run with `on_fault`;
//  - using more processor time than the rules allow, while decoding, ends it with
//    `on_cpu_time`;
//  - where the system has a sandbox, the process can no longer open or read files, start
//    programs or reach the network: it can write its output and use memory.
// False when a guard cannot be set up; the run must not decode then.
bool close_box(const box_rules& rules);

// Runs work(context) as the decoder's work, once the box has closed: the box ends only a run
// that is decoding. Once it returns, a fault takes its usual course. (Where the host keeps the
// box, WebAssembly, the host calls the work back itself, and watches it.)
void run_decoding(void (*work)(void*), void* context);

// The box of one run, as a value: made once, before anything is decoded, with how it ends a
// run it stops; closed once, with the processor time decoding may take.
class box {
  public:
    box(box_exit on_fault, box_exit on_cpu_time)
        : on_fault_(on_fault.message), on_cpu_time_(on_cpu_time.message),
          fault_status_(on_fault.status), cpu_time_status_(on_cpu_time.status) {}
    box(const box&) = delete;
    box& operator=(const box&) = delete;

    // close_box with this box's exits.
    bool close(std::chrono::milliseconds cpu_time) const {
        return close_box({cpu_time, {on_fault_, fault_status_}, {on_cpu_time_, cpu_time_status_}});
    }

    // Runs `work()` as the decoder's work (run_decoding).
    template <class Work> void decode(Work& work) const {
        run_decoding([](void* context) { (*static_cast<Work*>(context))(); }, &work);
    }

  private:
    std::string on_fault_;
    std::string on_cpu_time_;
    int fault_status_;
    int cpu_time_status_;
};

} // namespace pindrel::platform
