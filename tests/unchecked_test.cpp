// With the checks that keep the decoder from its known faults turned off (unchecked_faults.cpp),
// the box alone ends the run on such inputs, each in the way its fault calls for: a crash with
// the box's fault exit, an endless loop with its processor-time exit. In a child process, as the
// box ends the process.
#include <gtest/gtest.h>

#include <string>

#include "decode/load.h"
#include "input/input.h"
#include "support/process.h"
#include "support/versions.h"

namespace {

constexpr int fault_status = 70;
constexpr int cpu_time_status = 71;

// How decoding the file ends: "fault", "processor time", or the refusal's name.
std::string ending_of(const std::string& file) {
    const auto read = pindrel::read_input(std::string(FIXTURES_DIR) + "/" + file);
    EXPECT_TRUE(read) << file;
    const auto ended = run_in_child([&read] {
        pindrel::platform::box box({"fault\n", fault_status}, {"time\n", cpu_time_status});
        const auto result = pindrel::load_image(read->bytes(), {.box = &box});
        return static_cast<int>(result.reason);
    });
    return ended.exit_status == fault_status      ? "fault"
           : ended.exit_status == cpu_time_status ? "processor time"
           : ended.exit_status >= 0
               ? std::string(pindrel::name_of(static_cast<pindrel::refusal>(ended.exit_status)))
               : "signal " + std::to_string(ended.signal);
}

TEST(UncheckedTiming, TheBoxEndsWhatTheDecoderCannotEnd) {
    const struct {
        const char* file;
        support::by_version<std::string> ending;
    } cases[] = {
        // From 2.28, the decoder stops at a count of 0 by itself.
        {"decoder-faults/truncated-rle.hdr",
         support::until_2_28<std::string>("processor time", "missing pixels")},
        {"decoder-faults/truncated.pic", std::string("fault")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ending_of(c.file), c.ending.compiled());
    }
}

} // namespace
