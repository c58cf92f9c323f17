// Linux additions: a seccomp sandbox for the decoder.
#include <fcntl.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/additions.h"

namespace pindrel::platform {

namespace {

constexpr bool sanitized_build = PINDREL_SANITIZED_BUILD;

struct filter_release {
    void operator()(void* filter) const { seccomp_release(filter); }
};

} // namespace

// Everything else fails with EPERM: opening files, starting programs, sockets, fork,
// ptrace, and the rest.
bool enter_sandbox(int input_descriptor) {
    const std::unique_ptr<void, filter_release> filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)));
    if (!filter) {
        return false;
    }
    void* f = filter.get();
    const auto allow = [f](int call, auto... conditions) {
        return seccomp_rule_add(f, SCMP_ACT_ALLOW, call, sizeof...(conditions), conditions...) == 0;
    };
    const auto fd = static_cast<scmp_datum_t>(input_descriptor);
    const auto self = static_cast<scmp_datum_t>(getpid());
    const bool rules =
        // The input, and the standard streams.
        (input_descriptor < 0 || (allow(SCMP_SYS(read), SCMP_A0(SCMP_CMP_EQ, fd)) &&
                                  allow(SCMP_SYS(lseek), SCMP_A0(SCMP_CMP_EQ, fd)))) &&
        allow(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, STDOUT_FILENO)) &&
        allow(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, STDERR_FILENO)) && allow(SCMP_SYS(close)) &&
        // Memory, never executable.
        allow(SCMP_SYS(brk)) && allow(SCMP_SYS(mmap), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) &&
        allow(SCMP_SYS(mprotect), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) &&
        allow(SCMP_SYS(munmap)) && allow(SCMP_SYS(mremap)) && allow(SCMP_SYS(madvise)) &&
        // Signals: returning from a handler, and abort() raising SIGABRT at this process.
        allow(SCMP_SYS(rt_sigreturn)) && allow(SCMP_SYS(rt_sigprocmask)) &&
        allow(SCMP_SYS(rt_sigaction)) && allow(SCMP_SYS(getpid)) && allow(SCMP_SYS(gettid)) &&
        allow(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, self)) &&
        // The end of the run.
        allow(SCMP_SYS(exit_group)) && allow(SCMP_SYS(exit)) &&
        // The sanitizers' runtime tests whether memory can be read by writing it to a pipe,
        // and looks up the signal stack before a function that does not return.
        (!sanitized_build || (allow(SCMP_SYS(pipe2)) && allow(SCMP_SYS(write)) &&
                              allow(SCMP_SYS(sigaltstack), SCMP_A0(SCMP_CMP_EQ, 0))));
    return rules && seccomp_load(f) == 0;
}

} // namespace pindrel::platform
