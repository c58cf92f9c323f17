// The box of the WebAssembly build, kept by its Node host: a module (wasm/box_module.cpp) runs
// in the tool's place and closes the box as the tool does, then traps, spins, or asks for more
// memory than the module may have.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "support/cli.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;

process_result box_module(const std::string& what, const process_options& options = {}) {
    return run_process(cli::tested().box_module, {what}, options);
}

// Only the npm package has a WebAssembly box.
class WasmBox : public testing::Test {
  protected:
    void SetUp() override {
        if (!cli::on_node()) {
            GTEST_SKIP() << "the tool under test is not the npm package";
        }
    }
};
class WasmBoxTiming : public WasmBox {};

TEST_F(WasmBox, ATrapWhileDecodingEndsTheRunWithTheFaultExit) {
    const auto r = box_module("trap");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "the box ended the run\n");
    EXPECT_EQ(r.exit_status, 42);
}

TEST_F(WasmBox, ATrapOnceDecodedIsTheHostsError) {
    const auto r = box_module("trap-after-decoding");
    EXPECT_TRUE(r.err.starts_with("pindrel: RuntimeError")) << r.err;
    EXPECT_EQ(r.exit_status, 70);
}

TEST_F(WasmBox, MemoryEndsAtTheModulesMaximum) {
    const auto r = box_module("memory");
    EXPECT_EQ(r.out, "refused after 1984 MiB\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
}

TEST_F(WasmBoxTiming, ProcessorTimeEndsDecoding) {
    const auto start = std::chrono::steady_clock::now();
    const auto r = box_module("spin");
    EXPECT_EQ(r.err, "the run is out of time\n");
    EXPECT_EQ(r.exit_status, 43);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
}

// Stopped for longer than its budget, then continued, it goes on: it used no processor time.
TEST_F(WasmBoxTiming, AStoppedRunIsNotChargedForTheTimeItWasStopped) {
    const auto r = box_module("stopped-spin", {.meanwhile = [](int pid) {
                                  std::this_thread::sleep_for(500ms);
                                  kill(pid, SIGSTOP);
                                  std::this_thread::sleep_for(2500ms);
                                  kill(pid, SIGCONT);
                              }});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
}

} // namespace
