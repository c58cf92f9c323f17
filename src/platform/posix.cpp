// POSIX systems: Linux, macOS, the BSDs.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/additions.h"
#include "platform/box_state.h"
#include "platform/platform.h"

namespace pindrel::platform {

namespace {

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Runs on its own stack, so that a fault from an overflowed stack is caught too; uses only
// async-signal-safe calls. Left out of AddressSanitizer's instrumentation, which before _exit
// would look up the thread's stack in files the sandbox keeps closed. A fault ends the run
// while decoding; the processor-time signal, whenever it comes once decoding has begun (after
// decoding, the limit is the whole run's: see lift_cpu_time).
extern "C" [[gnu::no_sanitize_address]] void on_fault(int signal_number) {
    const auto stage = box_state::current_stage();
    const bool ours = signal_number == SIGXCPU ? stage != box_state::stage::not_started
                                               : stage == box_state::stage::decoding;
    if (ours) {
        const auto why =
            signal_number == SIGXCPU ? box_state::reason::cpu_time : box_state::reason::fault;
        const auto message = box_state::message(why);
        ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
        static_cast<void>(ignored);
        // The files prepared are removed before the run ends: the namer, let go, removes them.
        if (const auto namer = box_state::current_namer(); namer.process > 0) {
            close(namer.socket);
            waitpid(namer.process, nullptr, 0);
        }
        _exit(box_state::status(why));
    }
    if (signal_number != SIGXCPU) {
        // Not the decoder's: the fault takes its usual course once this returns.
        signal(signal_number, SIG_DFL);
        raise(signal_number);
    }
}

// The one place the box's handlers are installed: the faults and the processor-time signal go
// to on_fault, on a stack of its own.
bool catch_faults() {
    constexpr std::size_t stack_size = 1 << 16;
    stack_t stack{};
    stack.ss_sp = std::malloc(stack_size); // held by the kernel for the rest of the run
    stack.ss_size = stack_size;
    if (!stack.ss_sp || sigaltstack(&stack, nullptr) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = on_fault;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : fault_signals) {
        if (sigaction(signal_number, &action, nullptr) != 0) {
            return false;
        }
    }
    return sigaction(SIGXCPU, &action, nullptr) == 0;
}

// Processor time, in whole seconds as the system counts it. The soft limit raises SIGXCPU,
// which ends the run: first when decoding has used its share; once decoding is over, the box
// moves it to a second before the hard limit (lift_cpu_time), so that the work after decoding,
// linear in the pixels and far quicker than decoding them, may use as much again. The hard
// limit ends a run whose decoder has been taken over and blocks the signal. False when the
// limit cannot be set; `limited` says whether the box set it (a tighter one set before is
// left as it is).
bool limit_cpu_time(std::chrono::milliseconds allowed, bool& limited) {
    rusage usage{};
    rlimit limit{};
    if (getrusage(RUSAGE_SELF, &usage) != 0 || getrlimit(RLIMIT_CPU, &limit) != 0) {
        return false;
    }
    const double used = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const double share = std::chrono::duration<double>(allowed).count();
    const auto soft = static_cast<rlim_t>(std::ceil(used + share));
    const auto hard = soft + static_cast<rlim_t>(std::ceil(share)) + 2;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= soft) {
        return true;
    }
    limit.rlim_cur = soft;
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > hard) {
        limit.rlim_max = hard;
    }
    limited = true;
    return setrlimit(RLIMIT_CPU, &limit) == 0;
}

// Decoding is over: the soft limit moves to a second before the hard one. Should the system
// refuse, the run goes on under decoding's limit, which still ends it with the box's message.
void lift_cpu_time() {
    rlimit limit{};
    if (getrlimit(RLIMIT_CPU, &limit) == 0 && limit.rlim_max != RLIM_INFINITY &&
        limit.rlim_max - 1 > limit.rlim_cur) {
        limit.rlim_cur = limit.rlim_max - 1;
        setrlimit(RLIMIT_CPU, &limit);
    }
}

} // namespace

void prepare_process() {
    // Standard input and output carry bytes unchanged here already.
}

std::string_view folder_separators() {
    return "/";
}

std::FILE* open_for_reading(const std::string& path) {
    return std::fopen(path.c_str(), "rb");
}

std::optional<system_bytes> copy_file(std::FILE* file, std::size_t limit) {
    return copy_in_kernel(fileno(file), limit);
}

bool box::close(std::chrono::milliseconds cpu_time, const output_files* files) {
    box_state::set_exits({on_fault_, fault_status_}, {on_cpu_time_, cpu_time_status_});
    const writing_rights rights = rights_of(files);
    box_state::set_namer({rights.namer, rights.namer_socket});
    return catch_faults() && limit_cpu_time(cpu_time, limited_) && enter_sandbox(rights);
}

void box::run_decoding(void (*work)(void*), void* context) {
    box_state::set_stage(box_state::stage::decoding);
    work(context);
    box_state::set_stage(box_state::stage::over);
    if (limited_) {
        lift_cpu_time();
    }
}

} // namespace pindrel::platform
