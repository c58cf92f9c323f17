#include "platform/box_state.h"

#include <algorithm>
#include <atomic>

namespace pindrel::platform::box_state {

namespace {

// The path can be as long as the command line allows; past this the message is cut.
constexpr std::size_t message_capacity = 8192;

struct stored_exit {
    char message[message_capacity];
    std::size_t length = 0;
    int status = 1;

    void set(const box_exit& exit) {
        length = std::min(exit.message.size(), message_capacity);
        std::copy_n(exit.message.data(), length, message); // an empty message may have no data
        status = exit.status;
    }
};

stored_exit on_fault;
stored_exit on_cpu_time;
// Read by signal handlers and, on Windows, by the watchdog thread.
std::atomic<stage> current = stage::not_started;
std::atomic<int> namer_process = -1;
std::atomic<int> namer_socket = -1;
static_assert(std::atomic<stage>::is_always_lock_free, "read in signal handlers");

const stored_exit& exit_for(reason why) {
    return why == reason::fault ? on_fault : on_cpu_time;
}

} // namespace

void set_exits(const box_exit& fault, const box_exit& cpu_time) {
    on_fault.set(fault);
    on_cpu_time.set(cpu_time);
}

std::string_view message(reason why) {
    return {exit_for(why).message, exit_for(why).length};
}

int status(reason why) {
    return exit_for(why).status;
}

void set_stage(stage now) {
    current.store(now);
}

stage current_stage() {
    return current.load();
}

void set_namer(namer n) {
    namer_process.store(n.process);
    namer_socket.store(n.socket);
}

namer current_namer() {
    return {namer_process.load(), namer_socket.load()};
}

} // namespace pindrel::platform::box_state
