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

// Whether a write that just failed, with `error_number` in errno, failed because the pipe it
// wrote to has no reader any more.
bool broken_pipe(int error_number);

// How the box ends a run: this message on standard error, then this exit status. The message
// is copied when the box closes; a longer one is cut at 8 KiB.
struct box_exit {
    std::string_view message;
    int status = 1;
};

// A regular file's bytes, mapped into memory for reading for as long as this lives.
class mapped_file {
  public:
    using unmapper = void (*)(const std::uint8_t* bytes, std::size_t size);
    mapped_file(const std::uint8_t* bytes, std::size_t size, unmapper unmap)
        : bytes_(bytes), size_(size), unmap_(unmap) {}
    mapped_file(mapped_file&& other) noexcept
        : bytes_(std::exchange(other.bytes_, nullptr)), size_(other.size_), unmap_(other.unmap_) {}
    mapped_file(const mapped_file&) = delete;
    mapped_file& operator=(const mapped_file&) = delete;
    mapped_file& operator=(mapped_file&&) = delete;
    ~mapped_file() {
        if (bytes_) {
            unmap_(bytes_, size_);
        }
    }
    std::span<const std::uint8_t> bytes() const { return {bytes_, size_}; }

  private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    unmapper unmap_;
};

// Maps an open regular file of `size` bytes, more than none, for reading: the input is then
// read by the pages it touches, with no copy. Should another program cut the file short
// meanwhile, reading what is gone ends the run with `on_fault`, as a fault while decoding
// does. Empty where the system maps no files, or not this one: the file is read instead.
std::optional<mapped_file> map_file(std::FILE* file, std::uint64_t size, const box_exit& on_fault);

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

// Marks the decoder's work: the box ends only a run that is decoding. Once decoding is over,
// a fault takes its usual course.
void set_decoding(bool decoding);

} // namespace pindrel::platform
