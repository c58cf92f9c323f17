// The guarded child process: a crash or endless loop while decoding becomes a plain failure,
// everything else ends as the child ended.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "cli/guard.h"

namespace {

using namespace std::chrono_literals;
using pindrel::decode_progress;

const pindrel::decode_deadline short_deadline{200ms, 1000ns};

TEST(RunGuarded, ReturnsTheExitStatusOfTheWork) {
    const auto status = pindrel::run_guarded([](const decode_progress& progress) {
        progress.claimed(64);
        progress.decoded();
        return 3;
    });
    EXPECT_EQ(status, 3);
}

TEST(RunGuarded, AFailureReportedBeforeDecodingEndsIsKept) {
    const auto status = pindrel::run_guarded([](const decode_progress&) { return 1; });
    EXPECT_EQ(status, 1);
}

TEST(RunGuarded, ACrashWhileDecodingIsAFailure) {
    const auto status = pindrel::run_guarded([](const decode_progress& progress) {
        progress.claimed(64);
        std::abort(); // a crash; a sanitizer would catch a SIGSEGV itself
        return 0;
    });
    EXPECT_EQ(status, std::nullopt);
}

TEST(RunGuarded, DecodingPastTheDeadlineIsStopped) {
    const auto start = std::chrono::steady_clock::now();
    const auto status = pindrel::run_guarded(
        [](const decode_progress& progress) {
            progress.claimed(100);
            for (;;) {
                pause();
            }
            return 0;
        },
        short_deadline);
    EXPECT_EQ(status, std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(RunGuarded, TheDeadlineGrowsWithTheClaimedPixels) {
    // 400 ms of work: too slow for a small claim, in time for a claim of a million pixels.
    const auto slow_decode = [](std::uint64_t pixels) {
        return [pixels](const decode_progress& progress) {
            progress.claimed(pixels);
            std::this_thread::sleep_for(400ms);
            progress.decoded();
            return 0;
        };
    };
    EXPECT_EQ(pindrel::run_guarded(slow_decode(10), short_deadline), std::nullopt);
    EXPECT_EQ(pindrel::run_guarded(slow_decode(1'000'000), short_deadline), 0);
}

TEST(RunGuarded, NoDeadlineOnceDecoded) {
    const auto status = pindrel::run_guarded(
        [](const decode_progress& progress) {
            progress.claimed(1);
            progress.decoded();
            std::this_thread::sleep_for(500ms); // a slow reader of the output, say
            return 0;
        },
        short_deadline);
    EXPECT_EQ(status, 0);
}

TEST(RunGuarded, ASignalAfterDecodingEndsTheCallerTheSameWay) {
    const pid_t caller = fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        pindrel::run_guarded([](const decode_progress& progress) {
            progress.claimed(64);
            progress.decoded();
            std::raise(SIGPIPE);
            return 0;
        });
        _exit(0);
    }
    int status = 0;
    waitpid(caller, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
}

} // namespace
