// The image's bytes: read whole, once, into memory of the run's own, before anything looks at
// them. They are a copy: whatever another program does to the file meanwhile, the bytes the
// pre-scan judges are the bytes every decoding reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace pindrel {

// The most an input may hold: far beyond any image a Game Boy program could use.
inline constexpr std::size_t max_input_size = std::size_t{1} << 30;

// Memory from malloc, given back with free.
struct free_memory {
    void operator()(std::uint8_t* data) const { std::free(data); }
};
using malloc_bytes = std::unique_ptr<std::uint8_t, free_memory>;

class input_bytes {
  public:
    input_bytes(malloc_bytes data, std::size_t size) : data_(std::move(data)), size_(size) {}
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
    operator std::span<const std::uint8_t>() const { return bytes(); }
    std::size_t size() const { return size_; }

  private:
    malloc_bytes data_;
    std::size_t size_;
};

// The whole of a file, or of standard input for "-". Empty when it cannot be read: missing,
// unreadable, a directory, empty, or larger than `limit`.
std::optional<input_bytes> read_input(const std::string& path, std::size_t limit = max_input_size);

} // namespace pindrel
