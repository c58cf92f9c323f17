// What differs between operating systems, behind one small interface: the start of a run,
// the command line, files, and the box that decoding runs in. posix.cpp (with linux.cpp or
// no_additions.cpp), windows.cpp and wasi.cpp implement it, the first and the last sharing
// posix_shared.cpp; box_state.cpp holds what the box's handlers read.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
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

// Which file a path names, whatever its spelling: two paths name one file when their identities
// are equal, through links, hard links, "." and "..". A regular file is its device and its
// number there (POSIX: st_dev and st_ino; Windows: the volume's serial and the file index); a
// file not made yet, the folder it would be made in and its name there (a link to it followed),
// so that `y.c` and `./y.c` are one before either exists. What is not a regular file or a folder
// (a device, a FIFO, a socket) is `special`: written into, never replaced, it may be named twice.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::string name; // of a file not made yet: its name in the folder `device`, `file` name
    bool special = false;
    friend bool operator==(const file_identity&, const file_identity&) = default;
};
// Empty where the path leads nowhere the system can tell (a folder that is not there).
std::optional<file_identity> identify(const std::string& path);

// Whether a write that just failed, with `error_number` in errno, failed because the pipe it
// wrote to has no reader any more.
bool broken_pipe(int error_number);

// Which of a run's files could not be written, and why: the number of its path, and the
// system's error number (errno's, in the names <cerrno> gives every system).
struct write_failure {
    std::size_t file = 0;
    int error = 0;
};

// Files a run writes, each whole or not at all. Before the box closes, each is prepared as a new
// file of the run's own beside its path (in the same folder, under a name of its own, with the
// mode the file has, or a new file would have); the run writes it; then every one is named into
// place over what was there, or every one removed: after a refusal, a failure, or a run that the
// box ends. Nothing the decoder can reach opens, renames or removes a file: on POSIX systems a
// process of the run's own, started before the box closes and not in it, names the files into
// place when the run tells it to, and removes them when the run ends without telling it.
// A path that names something other than a regular file or a folder (a device, a FIFO, a
// socket, a terminal, a link to one: `/dev/null`, `/dev/stdout`, `NUL`) is never replaced: it
// is opened as it is, before the box closes, and the run writes into it, which it does only once
// the conversion has succeeded.
class output_files {
  public:
    output_files();
    ~output_files(); // removes whatever was not named into place
    output_files(const output_files&) = delete;
    output_files& operator=(const output_files&) = delete;

    // A file prepared for each path (UTF-8); when one cannot be, which and why, and then none
    // is left.
    std::optional<write_failure> prepare(const std::vector<std::string>& paths);
    // The file prepared for the path numbered `i`, to write.
    std::FILE* stream(std::size_t i) const;
    // Every file written out and named into place; when one cannot be, which and why (then
    // those not yet named are removed).
    std::optional<write_failure> commit();

    struct state;  // each platform's own (posix_files.cpp, windows.cpp, wasi.cpp)
    struct access; // how that platform's box reaches it

  private:
    std::unique_ptr<state> state_;
};

// How the box ends a run: this message on standard error, then this exit status. The message
// is copied when the box closes; a longer one is cut at 8 KiB.
struct box_exit {
    std::string_view message;
    int status = 1;
};

// The box of one run: made once, before anything is decoded, with how it ends a run it stops;
// closed once, before the decoder reads a byte; then the decoder's work runs in it. Each
// platform's file (posix.cpp, windows.cpp, wasi.cpp) makes its box; the state that the box's
// handlers read is in box_state.cpp.
class box {
  public:
    box(box_exit on_fault, box_exit on_cpu_time)
        : on_fault_(on_fault.message), on_cpu_time_(on_cpu_time.message),
          fault_status_(on_fault.status), cpu_time_status_(on_cpu_time.status) {}
    box(const box&) = delete;
    box& operator=(const box&) = delete;

    // Closes the box around the rest of the run:
    //  - a fault while decoding ends the run with `on_fault`;
    //  - decoding may use `cpu_time` of processor time; more ends the run with `on_cpu_time`;
    //  - where the system has a sandbox, the process can no longer open or read files, start
    //    programs or reach the network: it can write its output and use memory.
    // The run may go on writing `files` (prepared before). False when a guard cannot be set
    // up; the run must not decode then.
    bool close(std::chrono::milliseconds cpu_time, const output_files* files = nullptr);

    // Runs `work()` as the decoder's work: the box ends only a run that is decoding. Once it
    // returns, a fault takes its usual course, and the work after decoding is not held to
    // decoding's processor time. (Where the host keeps the box, WebAssembly, the host calls the
    // work back itself, and watches it.)
    template <class Work> void decode(Work& work) {
        run_decoding([](void* context) { (*static_cast<Work*>(context))(); }, &work);
    }

  private:
    void run_decoding(void (*work)(void*), void* context);

    std::string on_fault_;
    std::string on_cpu_time_;
    int fault_status_;
    int cpu_time_status_;
    [[maybe_unused]] bool limited_ = false; // the box set the processor-time limit (POSIX)
};

} // namespace pindrel::platform
