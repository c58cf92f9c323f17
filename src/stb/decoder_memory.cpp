#include "stb/decoder_memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace pindrel::decoder_memory {

namespace {

struct budget_state {
    std::uint64_t budget = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t in_use = 0;
    std::uint64_t peak = 0;
    bool refused = false;
};

budget_state state;

// Each block carries its size in front, so that realloc and free can account for it; the
// header keeps the block aligned as malloc's own are.
constexpr std::size_t header_size = alignof(std::max_align_t);

bool within_budget(std::size_t old_size, std::size_t new_size) {
    const std::uint64_t others = state.in_use - old_size;
    const bool fits = new_size <= std::numeric_limits<std::size_t>::max() - header_size &&
                      new_size <= state.budget && others <= state.budget - new_size;
    state.refused = state.refused || !fits;
    return fits;
}

void account(std::size_t old_size, std::size_t new_size) {
    state.in_use = state.in_use - old_size + new_size;
    state.peak = std::max(state.peak, state.in_use);
}

std::size_t& size_of(void* header) {
    return *static_cast<std::size_t*>(header);
}

} // namespace

void set_budget(std::uint64_t bytes) {
    state.budget = bytes;
    state.peak = state.in_use;
    state.refused = false;
}

std::uint64_t in_use() {
    return state.in_use;
}

std::uint64_t peak() {
    return state.peak;
}

bool refused() {
    return state.refused;
}

} // namespace pindrel::decoder_memory

using namespace pindrel::decoder_memory;

// Every byte the decoder is given starts as zero: on some corrupt inputs it reads bytes it
// never wrote, and its picture would otherwise depend on what the memory held before.
extern "C" void* pindrel_decoder_malloc(std::size_t size) {
    if (!within_budget(0, size)) {
        return nullptr;
    }
    void* header = std::calloc(1, header_size + size);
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
    if (!within_budget(old_size, size)) {
        return nullptr;
    }
    void* moved = std::realloc(header, header_size + size);
    if (!moved) {
        return nullptr;
    }
    size_of(moved) = size;
    account(old_size, size);
    char* block_start = static_cast<char*>(moved) + header_size;
    if (size > old_size) {
        std::memset(block_start + old_size, 0, size - old_size);
    }
    return block_start;
}

extern "C" void pindrel_decoder_free(void* block) {
    if (!block) {
        return;
    }
    void* header = static_cast<char*>(block) - header_size;
    account(size_of(header), 0);
    std::free(header);
}
