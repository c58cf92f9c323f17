// The decoder's box, closed in a child process of the test: what code running after it is
// closed can no longer do, what ends the run while decoding, and what does not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;

constexpr int fault_status = 42;
const std::string fault_message = "(;^_^) the box ended the run\n";
constexpr int time_status = 43;
const std::string time_message = "(;^_^) the run is out of time\n";

// Busy until the process is ended; or busy for that long by the wall clock, which the sandbox
// lets the process read (the processor-time clock takes a system call it refuses).
[[noreturn]] void spin() {
    volatile std::uint64_t rounds = 0;
    for (;;) {
        rounds = rounds + 1;
    }
}
void spin_for(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
    }
}

// The processor time a process has used, as its parent reads it (/proc/PID/stat: its user and
// system time, in clock ticks); none once it has ended (a zombie, or gone).
std::optional<double> processor_time_of(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string state;
    fields >> state;
    if (state == "Z" || state == "X") {
        return std::nullopt;
    }
    std::string skipped;
    for (int field = 4; field < 14; ++field) {
        fields >> skipped;
    }
    double user = 0;
    double system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs `body` in a child process, in the box as the tool uses it, closed unless `box` is false;
// `decoding` says whether the body runs as the decoder's work or after it. The body's return
// value is the child's exit status.
process_result run_boxed(const std::function<int()>& body, bool decoding = true,
                         std::chrono::milliseconds cpu_time = 3000ms,
                         const std::function<void(int)>& meanwhile = {}, bool box = true) {
    return run_in_child(
        [&] {
            pindrel::platform::box the_box({fault_message, fault_status},
                                           {time_message, time_status});
            if (box && !the_box.close(cpu_time)) {
                return 99;
            }
            int status = 0;
            auto work = [&] { status = body(); };
            if (decoding) {
                the_box.decode(work);
            } else {
                auto nothing = [] {};
                the_box.decode(nothing);
                work();
            }
            return status;
        },
        {.meanwhile = meanwhile});
}

// The message comes last: in sanitized builds, the sanitizer's report of the fault precedes it.
void expect_ended_by_box(const process_result& e) {
    EXPECT_EQ(e.exit_status, fault_status);
    EXPECT_TRUE(e.err.ends_with(fault_message)) << e.err;
}

void expect_out_of_time(const process_result& e) {
    EXPECT_EQ(e.exit_status, time_status);
    EXPECT_EQ(e.err, time_message);
}

// Each row tries one thing; the child exits 0 when the system refused it.
TEST(Box, ClosedToFilesSocketsAndPrograms) {
    if (!PINDREL_SANDBOXED) {
        GTEST_SKIP() << "built without a sandbox (the plain POSIX path)";
    }
    // The input is read whole before the box closes: nothing is read after.
    const int opened_before = open("/dev/zero", O_RDONLY);
    ASSERT_GE(opened_before, 0);
    const struct {
        const char* what;
        std::function<int()> attempt;
    } cases[] = {
        {"read a file opened before",
         [opened_before] {
             char c = 0;
             return read(opened_before, &c, 1) < 0 ? 0 : 1;
         }},
        {"open a file for reading", [] { return open("/etc/hostname", O_RDONLY) < 0 ? 0 : 1; }},
        {"create a file",
         [] { return open("/tmp/pindrel-box-test", O_WRONLY | O_CREAT, 0600) < 0 ? 0 : 1; }},
        {"create a socket", [] { return socket(AF_INET, SOCK_STREAM, 0) < 0 ? 0 : 1; }},
        {"start a program",
         [] {
             char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
             execv("/bin/true", argv);
             return 0; // still here: execv failed
         }},
        {"fork",
         [] {
             const pid_t pid = fork();
             if (pid == 0) {
                 _exit(0);
             }
             return pid < 0 ? 0 : 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = run_boxed(c.attempt, false);
        EXPECT_EQ(e.exit_status, 0);
        EXPECT_EQ(e.err, "");
    }
    close(opened_before);
}

TEST(Box, StillWritesTheStandardStreams) {
    const auto e = run_boxed([] {
        std::fputs("written\n", stderr);
        return 0;
    });
    EXPECT_EQ(e.exit_status, 0);
    EXPECT_EQ(e.err, "written\n");
}

int overflow_the_stack(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    const volatile bool deeper = true;
    return deeper ? overflow_the_stack(depth + 1) + frame[0] : 0;
}

// Faults while decoding end the run with the box's message, from its own stack.
TEST(Box, FaultsWhileDecodingEndTheRun) {
    const struct {
        const char* what;
        std::function<int()> fault;
    } cases[] = {
        {"segmentation fault",
         [] {
             // Not null, which UBSan would report before the load.
             volatile std::uintptr_t nowhere = 16;
             return *reinterpret_cast<volatile int*>(nowhere);
         }},
        {"stack overflow", [] { return overflow_the_stack(0); }},
        {"abort",
         [] {
             std::abort();
             return 0;
         }},
        {"bus error", [] { return std::raise(SIGBUS); }},
        {"illegal instruction", [] { return std::raise(SIGILL); }},
        {"arithmetic fault", [] { return std::raise(SIGFPE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_ended_by_box(run_boxed(c.fault));
    }
}

TEST(Box, FaultsAfterDecodingTakeTheirUsualCourse) {
    const auto e = run_boxed([] { return std::raise(SIGSEGV); }, false);
    EXPECT_EQ(e.signal, SIGSEGV);
    EXPECT_EQ(e.err, "");
}

TEST(BoxTiming, ProcessorTimeEndsDecoding) {
    expect_out_of_time(run_boxed([]() -> int { spin(); }, true, 1000ms));
}

// A stopped run uses no processor time: continued after longer than its budget, it goes on.
TEST(BoxTiming, AStoppedRunIsNotChargedForTheTimeItWasStopped) {
    const auto e = run_boxed(
        [] {
            std::raise(SIGSTOP);
            spin_for(200ms);
            return 0;
        },
        true, 1000ms,
        [](int child) {
            int status = 0;
            waitpid(child, &status, WUNTRACED);
            std::this_thread::sleep_for(2500ms);
            kill(child, SIGCONT);
        });
    EXPECT_EQ(e.exit_status, 0);
    EXPECT_EQ(e.err, "");
}

// After decoding, the run may use as much processor time again as decoding could; beyond it,
// it ends with the box's message rather than killed in silence by the hard limit. (The system
// counts whole seconds: a budget of 1 s is 2 s from the start, and as much again is 4 s.)
TEST(BoxTiming, TheWorkAfterDecodingHasATimeOfItsOwn) {
    // Still running at 3 s of processor time, past decoding's own limit (watched by the
    // parent, which then ends it).
    bool running_past_decodings_limit = false;
    run_boxed([]() -> int { spin(); }, false, 1000ms,
              [&](int child) {
                  std::optional<double> used;
                  while ((used = processor_time_of(child)) && *used < 3.0) {
                      std::this_thread::sleep_for(20ms);
                  }
                  running_past_decodings_limit = used.has_value();
                  kill(child, SIGKILL);
              });
    EXPECT_TRUE(running_past_decodings_limit);
    // Past the run's own limit, the box's message and status, not the hard limit's kill.
    expect_out_of_time(run_boxed([]() -> int { spin(); }, false, 1000ms));
}

} // namespace
