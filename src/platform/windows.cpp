// Windows: the command line and paths in UTF-16 made UTF-8, standard streams in binary mode,
// and the decoder's box made of a last-chance exception filter and a watchdog thread that
// counts the process's processor time. No sandbox.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/box_state.h"
#include "platform/platform.h"

// The C runtime's own split of the UTF-16 command line, as wmain would receive it. (Splitting it
// with the shell's CommandLineToArgvW instead loads shell32, which costs more than a run.)
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment,
                              int expand_wildcards, int* startup_info);

namespace pindrel::platform {

namespace {

std::wstring to_utf16(const std::string& text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string to_utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    return text;
}

// The files a run writes, prepared but not yet named into place: a run the box ends removes
// them. (Read by end_run, from the exception filter or the watchdog.)
std::vector<std::wstring> prepared_files;

// Ends the process from any thread or exception filter, the way the box ends a run.
[[noreturn]] void end_run(box_state::reason why) {
    for (const auto& temp : prepared_files) {
        DeleteFileW(temp.c_str()); // opened for deletion: gone as the process ends
    }
    const auto message = box_state::message(why);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message.data(), static_cast<DWORD>(message.size()),
              &written, nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(box_state::status(why)));
    std::_Exit(box_state::status(why));
}

bool decoding() {
    return box_state::current_stage() == box_state::stage::decoding;
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS*) {
    if (decoding()) {
        end_run(box_state::reason::fault);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

extern "C" void on_abort(int) {
    if (decoding()) {
        end_run(box_state::reason::fault);
    }
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

std::uint64_t processor_time_100ns() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto value = [](FILETIME t) {
        return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return value(kernel) + value(user);
}

struct watch {
    std::uint64_t allowed; // processor time, in 100 ns
    HANDLE started;
};

// Looks at the process's processor time every few milliseconds while decoding, and ends once
// decoding is over.
DWORD WINAPI watch_processor_time(void* argument) {
    const watch w = *static_cast<const watch*>(argument);
    SetEvent(w.started);
    while (box_state::current_stage() != box_state::stage::over) {
        Sleep(20);
        if (decoding() && processor_time_100ns() >= w.allowed) {
            end_run(box_state::reason::cpu_time);
        }
    }
    return 0;
}

} // namespace

void prepare_process() {
    // Bytes in, bytes out: no line-end translation on the standard streams.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A crash never opens an error dialog or starts a debugger.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> arguments(int, char**) {
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    int startup_info = 0;
    std::vector<std::string> args;
    if (__wgetmainargs(&count, &wide, &environment, 0, &startup_info) == 0) {
        for (int i = 0; i < count; ++i) {
            args.push_back(to_utf8(wide[i]));
        }
    }
    return args;
}

// The C runtime tells a pipe without a reader as EINVAL; the system's own error says which.
bool broken_pipe(int error_number) {
    const DWORD error = GetLastError();
    return error_number == EPIPE || error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
           error == ERROR_PIPE_NOT_CONNECTED;
}

std::string_view folder_separators() {
    return "/\\";
}

std::FILE* open_for_reading(const std::string& path) {
    return _wfopen(to_utf16(path).c_str(), L"rb");
}

std::optional<file_facts> describe(std::FILE* file) {
    struct _stat64 info {};
    if (_fstat64(_fileno(file), &info) != 0) {
        return std::nullopt;
    }
    if ((info.st_mode & _S_IFMT) == _S_IFDIR) {
        return file_facts{file_kind::directory, 0};
    }
    if ((info.st_mode & _S_IFMT) == _S_IFREG) {
        return file_facts{file_kind::regular, static_cast<std::uint64_t>(info.st_size)};
    }
    return file_facts{file_kind::stream, 0};
}

// Files are read.
std::optional<system_bytes> copy_file(std::FILE*, std::size_t) {
    return std::nullopt;
}

namespace {

// The volume and file index of what a handle opens; what is not a file on a disk (NUL, CON, a
// pipe) is special.
std::optional<file_identity> identity_of(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        return file_identity{0, 0, "", true};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return file_identity{info.dwVolumeSerialNumber,
                         static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
                         "", false};
}

std::optional<file_identity> opened_identity(const std::wstring& path) {
    // Neither read nor written: opened only to be asked what it is (a folder too).
    HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    auto identity = identity_of(handle);
    CloseHandle(handle);
    return identity;
}

} // namespace

std::optional<file_identity> identify(const std::string& path) {
    const std::wstring wide = to_utf16(path);
    if (auto identity = opened_identity(wide)) {
        return identity;
    }
    // Not there yet: the folder it would be made in, and its name there, in the one case of
    // every letter, as the file system tells names apart.
    const auto slash = wide.find_last_of(L"/\\:");
    const std::wstring folder = slash == std::wstring::npos ? L"." : wide.substr(0, slash + 1);
    auto identity = opened_identity(folder);
    if (!identity || identity->special) {
        return std::nullopt;
    }
    std::wstring name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
    // The invariant upper case is the one NTFS compares names in (and LCMapStringEx lives in
    // kernel32, where CharUpperBuffW would need user32).
    std::wstring folded(name.size(), L'\0');
    const int size = static_cast<int>(name.size());
    if (size > 0 && LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(), size,
                                  folded.data(), size, nullptr, nullptr, 0) == size) {
        name = folded;
    }
    identity->name = to_utf8(name.c_str());
    return identity;
}

struct output_files::state {
    struct file {
        std::wstring path;
        std::wstring temp; // empty for what is written into as it is
        std::FILE* stream;
    };
    std::vector<file> files;
};

namespace {

void remove_prepared(output_files::state& s) {
    for (auto& file : s.files) {
        if (file.stream) {
            std::fclose(file.stream);
        }
        if (!file.temp.empty()) {
            DeleteFileW(file.temp.c_str());
        }
    }
    s.files.clear();
    prepared_files.clear();
}

// The system's error as errno's number, for the messages every build shares.
int error_number(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    default:
        return EIO;
    }
}

// What is at `path`, where it is not a regular file or a folder (a device such as NUL or CON,
// a pipe): opened as it is, to be written into. INVALID_HANDLE_VALUE where it is a file, a
// folder or nothing.
HANDLE open_as_it_is(const std::wstring& path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

// A new file beside `path`, `.NAME.pindrel-N`, which a run the box ends may delete while it is
// still open.
HANDLE make_beside(const std::wstring& path, std::wstring& temp) {
    const auto slash = path.find_last_of(L"/\\");
    const std::wstring folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (unsigned n = 0; n < 100 && handle == INVALID_HANDLE_VALUE; ++n) {
        temp = folder + L"." + name + L".pindrel-" + std::to_wstring(GetCurrentProcessId()) +
               L"-" + std::to_wstring(n);
        handle = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    return handle;
}

} // namespace

output_files::output_files() : state_(std::make_unique<state>()) {}

output_files::~output_files() {
    remove_prepared(*state_);
}

std::optional<write_failure> output_files::prepare(const std::vector<std::string>& paths) {
    auto& s = *state_;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::wstring wide = to_utf16(paths[i]);
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            remove_prepared(s);
            return write_failure{i, EISDIR};
        }
        std::wstring temp;
        HANDLE handle = open_as_it_is(wide);
        if (handle == INVALID_HANDLE_VALUE) {
            handle = make_beside(wide, temp);
        }
        const int error = error_number(GetLastError());
        const int fd = handle == INVALID_HANDLE_VALUE
                           ? -1
                           : _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
        std::FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "wb");
        if (!stream) {
            if (fd >= 0) {
                _close(fd);
            } else if (handle != INVALID_HANDLE_VALUE) {
                CloseHandle(handle);
            }
            if (handle != INVALID_HANDLE_VALUE && !temp.empty()) {
                DeleteFileW(temp.c_str());
            }
            remove_prepared(s);
            return write_failure{i, handle == INVALID_HANDLE_VALUE ? error : EIO};
        }
        s.files.push_back({wide, temp, stream});
        if (!temp.empty()) {
            prepared_files.push_back(temp);
        }
    }
    return std::nullopt;
}

std::FILE* output_files::stream(std::size_t i) const {
    return state_->files[i].stream;
}

std::optional<write_failure> output_files::commit() {
    auto& s = *state_;
    std::optional<write_failure> failed;
    for (std::size_t i = 0; i < s.files.size(); ++i) {
        auto& file = s.files[i];
        const bool written = std::fflush(file.stream) == 0 && !std::ferror(file.stream);
        const int error = errno;
        const bool closed = std::fclose(file.stream) == 0;
        file.stream = nullptr;
        if ((!written || !closed) && !failed) {
            failed = write_failure{i, error != 0 ? error : EIO};
        }
    }
    for (std::size_t i = 0; !failed && i < s.files.size(); ++i) {
        auto& file = s.files[i];
        if (!file.temp.empty()) {
            if (!MoveFileExW(file.temp.c_str(), file.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
                failed = write_failure{i, error_number(GetLastError())};
                break;
            }
            file.temp.clear();
        }
    }
    remove_prepared(s);
    return failed;
}

bool box::close(std::chrono::milliseconds cpu_time, const output_files*) {
    box_state::set_exits({on_fault_, fault_status_}, {on_cpu_time_, cpu_time_status_});
    // Room on the stack for the filter after a stack overflow.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    SetUnhandledExceptionFilter(on_unhandled_exception);
    if (std::signal(SIGABRT, on_abort) == SIG_ERR) {
        return false;
    }
    // The watchdog is running before this returns: a process that ends while a thread of it
    // is still starting upsets Wine.
    watch w{processor_time_100ns() + static_cast<std::uint64_t>(cpu_time.count()) * 10'000,
            CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE watchdog = w.started
                          ? CreateThread(nullptr, 64 * 1024, watch_processor_time, &w, 0, nullptr)
                          : nullptr;
    const bool running = watchdog && WaitForSingleObject(w.started, INFINITE) == WAIT_OBJECT_0;
    if (watchdog) {
        CloseHandle(watchdog);
    }
    if (w.started) {
        CloseHandle(w.started);
    }
    return running;
}

// The watchdog ends once decoding is over.
void box::run_decoding(void (*work)(void*), void* context) {
    box_state::set_stage(box_state::stage::decoding);
    work(context);
    box_state::set_stage(box_state::stage::over);
}

} // namespace pindrel::platform
