// The image's bytes: read whole, once, before anything looks at them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.h"

namespace pindrel {

// The most an input may hold: far beyond any image a Game Boy program could use.
inline constexpr std::size_t max_input_size = std::size_t{1} << 30;

// An input's bytes, as read into memory, or as a regular file mapped into it.
class input_bytes {
  public:
    explicit input_bytes(std::vector<std::uint8_t> read) : held_(std::move(read)) {}
    explicit input_bytes(platform::mapped_file mapped) : held_(std::move(mapped)) {}

    std::span<const std::uint8_t> bytes() const {
        return held_.index() == 0 ? std::span<const std::uint8_t>(std::get<0>(held_))
                                  : std::get<1>(held_).bytes();
    }
    operator std::span<const std::uint8_t>() const { return bytes(); }
    std::size_t size() const { return bytes().size(); }

  private:
    std::variant<std::vector<std::uint8_t>, platform::mapped_file> held_;
};

// The whole of a file, or of standard input for "-". Empty when it cannot be read: missing,
// unreadable, a directory, empty, or larger than `limit`. A regular file is mapped where the
// system allows; should it be cut short by another program meanwhile, reading what is gone
// ends the run with `on_fault` (platform.h).
std::optional<input_bytes> read_input(const std::string& path, std::size_t limit = max_input_size,
                                      const platform::box_exit& on_fault = {});

} // namespace pindrel
