// Where the system will not let pindrel sandbox its decoder, it says so, and does not blame
// the file.
#include <gtest/gtest.h>

#include <seccomp.h>

#include <cerrno>

#include "support/cli.h"

namespace {

// What a container that forbids seccomp filters does: the calls that install one fail.
void forbid_sandboxes() {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(seccomp), 0);
    seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(prctl), 0);
    seccomp_load(filter);
}

// This build's own tool: the others have no seccomp sandbox.
class SandboxFailure : public cli::temp_dir_test {
  protected:
    void SetUp() override {
        if (!cli::native()) {
            GTEST_SKIP() << "the tool under test has no seccomp sandbox";
        }
        cli::temp_dir_test::SetUp();
    }
};

TEST_F(SandboxFailure, HasAMessageOfItsOwn) {
    const std::string png = write_png("a.png", 8, 8, cli::pattern(8, 8));
    const auto r = cli::pindrel({png, "tiles"}, {.before_exec = forbid_sandboxes});
    cli::expect_failure(r, "(;^_^) Oopsie! Unable to sandbox the image decoder on this system.\n");
}

} // namespace
