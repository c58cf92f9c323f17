// Linux additions: the input copied within the kernel, and a seccomp sandbox for the decoder.
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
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

// The library's SCMP_A0 and SCMP_A2 macros, without C's compound literals.
scmp_arg_cmp argument_equals(unsigned argument, scmp_datum_t value) {
    return {argument, SCMP_CMP_EQ, value, 0};
}

scmp_arg_cmp argument_without(unsigned argument, scmp_datum_t bits) {
    return {argument, SCMP_CMP_MASKED_EQ, bits, 0};
}

void unmap(const std::uint8_t* bytes, std::size_t size) {
    munmap(const_cast<std::uint8_t*>(bytes), size);
}

} // namespace

// Into a memory file of the process's own, then mapped whole: the kernel moves the pages'
// contents once, where a read would also fault in every page of the reader's buffer.
std::optional<system_bytes> copy_in_kernel(int fd, std::size_t limit) {
    const int copy = memfd_create("pindrel-input", MFD_CLOEXEC);
    if (copy < 0) {
        return std::nullopt;
    }
    off_t from = 0; // the file's own position stays, for a read should this fail
    std::size_t size = 0;
    ssize_t sent = 0;
    // To the end of the file, and one byte past the limit, to know a file beyond it.
    while (size <= limit && (sent = sendfile(copy, fd, &from, limit + 1 - size)) > 0) {
        size += static_cast<std::size_t>(sent);
    }
    void* bytes = sent < 0 || size == 0 || size > limit
                      ? MAP_FAILED
                      : mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, copy, 0);
    close(copy); // the mapping keeps the memory
    if (bytes == MAP_FAILED) {
        return std::nullopt;
    }
    return system_bytes(static_cast<const std::uint8_t*>(bytes), size, unmap);
}

// Everything else fails with EPERM: opening or reading files, starting programs, sockets,
// fork, ptrace, and the rest.
bool enter_sandbox(const writing_rights& rights) {
    const std::unique_ptr<void, filter_release> filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)));
    if (!filter) {
        return false;
    }
    void* f = filter.get();
    const auto allow = [f](int call, auto... conditions) {
        return seccomp_rule_add(f, SCMP_ACT_ALLOW, call, sizeof...(conditions), conditions...) == 0;
    };
    const auto self = static_cast<scmp_datum_t>(getpid());
    bool rules = true;
    // The run's own files, prepared before, and the namer that names them into place
    // (posix_files.cpp): written, told, and waited for.
    for (const int fd : rights.descriptors) {
        const auto d = static_cast<scmp_datum_t>(fd);
        rules = rules && allow(SCMP_SYS(write), argument_equals(0, d)) &&
                allow(SCMP_SYS(sendto), argument_equals(0, d));
    }
    if (rights.namer > 0) {
        rules = rules &&
                allow(SCMP_SYS(wait4), argument_equals(0, static_cast<scmp_datum_t>(rights.namer))) &&
                allow(SCMP_SYS(recvfrom),
                      argument_equals(0, static_cast<scmp_datum_t>(rights.namer_socket)));
    }
    rules = rules &&
            // The standard streams.
            allow(SCMP_SYS(write), argument_equals(0, STDOUT_FILENO)) &&
            allow(SCMP_SYS(write), argument_equals(0, STDERR_FILENO)) && allow(SCMP_SYS(close)) &&
            // Memory, never executable.
            allow(SCMP_SYS(brk)) && allow(SCMP_SYS(mmap), argument_without(2, PROT_EXEC)) &&
            allow(SCMP_SYS(mprotect), argument_without(2, PROT_EXEC)) && allow(SCMP_SYS(munmap)) &&
            allow(SCMP_SYS(mremap)) && allow(SCMP_SYS(madvise)) &&
            // The processor-time limit, moved once decoding is over (posix.cpp): this process's
            // own, and that one alone.
            allow(SCMP_SYS(prlimit64), argument_equals(0, 0), argument_equals(1, RLIMIT_CPU)) &&
            // Signals: returning from a handler, and abort() raising SIGABRT at this process.
            allow(SCMP_SYS(rt_sigreturn)) && allow(SCMP_SYS(rt_sigprocmask)) &&
            allow(SCMP_SYS(rt_sigaction)) && allow(SCMP_SYS(getpid)) && allow(SCMP_SYS(gettid)) &&
            allow(SCMP_SYS(tgkill), argument_equals(0, self)) &&
            // The end of the run.
            allow(SCMP_SYS(exit_group)) && allow(SCMP_SYS(exit)) &&
            // The sanitizers' runtime tests whether memory can be read by writing it to a pipe,
            // and looks up the signal stack before a function that does not return.
            (!sanitized_build || (allow(SCMP_SYS(pipe2)) && allow(SCMP_SYS(write)) &&
                                  allow(SCMP_SYS(sigaltstack), argument_equals(0, 0))));
    return rules && seccomp_load(f) == 0;
}

} // namespace pindrel::platform
