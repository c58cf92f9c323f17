// The image's bytes: read whole, once, before anything looks at them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pindrel {

// The most an input may hold: far beyond any image a Game Boy program could use.
inline constexpr std::size_t max_input_size = std::size_t{1} << 30;

// The whole of a file, or of standard input for "-". Empty when it cannot be read: missing,
// unreadable, a directory, empty, or larger than `limit`.
std::optional<std::vector<std::uint8_t>> read_input(const std::string& path,
                                                    std::size_t limit = max_input_size);

} // namespace pindrel
