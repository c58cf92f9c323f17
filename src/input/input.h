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
#include <variant>

#include "platform/platform.h"

namespace pindrel {

// The most an input may hold: far beyond any image a Game Boy program could use.
inline constexpr std::size_t max_input_size = std::size_t{1} << 30;

// Memory from malloc, given back with free.
struct free_memory {
    void operator()(std::uint8_t* data) const { std::free(data); }
};
using malloc_bytes = std::unique_ptr<std::uint8_t, free_memory>;

// An input's bytes, as read, or as the system copied them (platform.h).
class input_bytes {
  public:
    input_bytes(malloc_bytes data, std::size_t size) : held_(read{std::move(data), size}) {}
    explicit input_bytes(platform::system_bytes copy) : held_(std::move(copy)) {}

    std::span<const std::uint8_t> bytes() const {
        if (const auto* copy = std::get_if<platform::system_bytes>(&held_)) {
            return copy->bytes();
        }
        const auto& [data, size] = std::get<read>(held_);
        return {data.get(), size};
    }
    operator std::span<const std::uint8_t>() const { return bytes(); }
    std::size_t size() const { return bytes().size(); }

  private:
    struct read {
        malloc_bytes data;
        std::size_t size;
    };
    std::variant<read, platform::system_bytes> held_;
};

// The whole of a file, or of standard input for "-". Empty when it cannot be read: missing,
// unreadable, a directory, empty, or larger than `limit`.
std::optional<input_bytes> read_input(const std::string& path, std::size_t limit = max_input_size);

} // namespace pindrel
