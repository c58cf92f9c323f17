#include "decode/box_state.h"
#include "decode/decoder_allocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace pindrel::box_state {

namespace {

struct memory_state {
    std::uint64_t budget = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t in_use = 0;
    std::uint64_t peak = 0;
};

// The path can be as long as the command line allows; past this the message is cut.
constexpr std::size_t message_capacity = 8192;

namespace stage {
enum : int { not_started, decoding, over };
}

struct fault_state {
    char message[message_capacity];
    std::size_t length = 0;
    int status = 1;
    // Read by signal handlers and, on Windows, by the watchdog thread.
    std::atomic<int> stage = stage::not_started;
};

memory_state memory;
fault_state fault;

// Each block carries its size in front, so that realloc and free can account for it; the
// header keeps the block aligned as malloc's own are.
constexpr std::size_t header_size = alignof(std::max_align_t);

bool within_budget(std::size_t old_size, std::size_t new_size) {
    const std::uint64_t others = memory.in_use - old_size;
    return new_size <= memory.budget && others <= memory.budget - new_size;
}

void account(std::size_t old_size, std::size_t new_size) {
    memory.in_use = memory.in_use - old_size + new_size;
    memory.peak = std::max(memory.peak, memory.in_use);
}

std::size_t& size_of(void* header) {
    return *static_cast<std::size_t*>(header);
}

} // namespace

void set_memory_budget(std::uint64_t bytes) {
    memory.budget = bytes;
    memory.peak = memory.in_use;
}

std::uint64_t memory_in_use() {
    return memory.in_use;
}

std::uint64_t memory_peak() {
    return memory.peak;
}

void set_fault_exit(std::string_view message, int status) {
    fault.length = std::min(message.size(), message_capacity);
    std::memcpy(fault.message, message.data(), fault.length);
    fault.status = status;
}

void set_decoding(bool decoding) {
    fault.stage.store(decoding ? stage::decoding : stage::over);
}

bool decoding() {
    return fault.stage.load() == stage::decoding;
}

bool decoding_over() {
    return fault.stage.load() == stage::over;
}

static_assert(std::atomic<int>::is_always_lock_free, "read in signal handlers");

std::string_view fault_message() {
    return {fault.message, fault.length};
}

int fault_status() {
    return fault.status;
}

} // namespace pindrel::box_state

using namespace pindrel::box_state;

extern "C" void* pindrel_decoder_malloc(std::size_t size) {
    if (size > std::numeric_limits<std::size_t>::max() - header_size || !within_budget(0, size)) {
        return nullptr;
    }
    void* header = std::malloc(header_size + size);
    if (!header) {
        return nullptr;
    }
    size_of(header) = size;
    account(0, size);
    return static_cast<char*>(header) + header_size;
}

extern "C" void* pindrel_decoder_realloc(void* block, std::size_t size) {
    if (!block) {
        return pindrel_decoder_malloc(size);
    }
    void* header = static_cast<char*>(block) - header_size;
    const std::size_t old_size = size_of(header);
    if (size > std::numeric_limits<std::size_t>::max() - header_size ||
        !within_budget(old_size, size)) {
        return nullptr;
    }
    void* moved = std::realloc(header, header_size + size);
    if (!moved) {
        return nullptr;
    }
    size_of(moved) = size;
    account(old_size, size);
    return static_cast<char*>(moved) + header_size;
}

extern "C" void pindrel_decoder_free(void* block) {
    if (!block) {
        return;
    }
    void* header = static_cast<char*>(block) - header_size;
    account(size_of(header), 0);
    std::free(header);
}
