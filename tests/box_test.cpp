// The decoder's box, closed in a child process of the test: what code running after it is
// closed can no longer do, what ends the run while decoding, and what does not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// Work that takes the processor about that long, however busy the machine is. The sandbox
// keeps the processor-time clock from the process (it takes a system call it refuses), so the
// work is counted in rounds, as many as the processor did in a tenth of a second of its time,
// measured once before any box closes.
std::uint64_t rounds(std::uint64_t count) {
    volatile std::uint64_t sum = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        sum = sum + i;
    }
    return sum;
}
double processor_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
std::uint64_t rounds_a_tenth() {
    static const std::uint64_t measured = [] {
        std::uint64_t count = 1 << 20;
        for (;;) {
            const double start = processor_seconds();
            rounds(count);
            const double took = processor_seconds() - start;
            if (took >= 0.05) {
                return static_cast<std::uint64_t>(static_cast<double>(count) * 0.1 / took);
            }
            count *= 2;
        }
    }();
    return measured;
}
void spin_for(std::chrono::milliseconds time) {
    rounds(rounds_a_tenth() * static_cast<std::uint64_t>(time.count()) / 100);
}

// Runs `body` in a child process, in the box as the tool uses it, closed unless `box` is false;
// `decoding` says whether the body runs as the decoder's work or after it. The body's return
// value is the child's exit status.
process_result run_boxed(const std::function<int()>& body, bool decoding = true,
                         std::chrono::milliseconds cpu_time = 3000ms,
                         const std::function<void(int)>& meanwhile = {}, bool box = true) {
    rounds_a_tenth(); // measured here: the box keeps the clock it needs from the child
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
    const auto start = std::chrono::steady_clock::now();
    expect_out_of_time(run_boxed(
        [] {
            spin_for(10s);
            return 0;
        },
        true, 1000ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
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
    const auto within = run_boxed(
        [] {
            spin_for(3000ms);
            return 0;
        },
        false, 1000ms);
    EXPECT_EQ(within.exit_status, 0);
    EXPECT_EQ(within.err, "");
    expect_out_of_time(run_boxed(
        [] {
            spin_for(8000ms);
            return 0;
        },
        false, 1000ms));
}

} // namespace
