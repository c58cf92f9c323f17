// Forward-only buffered reading of an input from its start, for the checks made before
// decoding. Reads past the end give 0, as they do in the decoder.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "decode/input.h"

namespace pindrel {

class byte_reader {
  public:
    explicit byte_reader(image_input& input) : in_(input) {}

    bool at_end() { return next_ == end_ && !refill(); }
    int get() { return at_end() ? 0 : *next_++; }
    int get16be() {
        const int high = get();
        return (high << 8) | get();
    }
    int get16le() {
        const int low = get();
        return low | (get() << 8);
    }
    std::uint32_t get32be() {
        const auto high = static_cast<std::uint32_t>(get16be());
        return (high << 16) | static_cast<std::uint32_t>(get16be());
    }
    std::uint32_t get32le() {
        const auto low = static_cast<std::uint32_t>(get16le());
        return low | (static_cast<std::uint32_t>(get16le()) << 16);
    }
    // The text up to the next line feed, which is passed over.
    std::string line() {
        std::string text;
        for (int c = get(); !at_end() && c != '\n'; c = get()) {
            text += static_cast<char>(c);
        }
        return text;
    }
    void skip(std::uint64_t count) {
        const auto here = static_cast<std::uint64_t>(end_ - next_);
        if (count <= here) {
            next_ += count;
            return;
        }
        next_ = end_;
        in_.skip(count - here);
    }

  private:
    bool refill() {
        next_ = buffer_.data();
        end_ = next_ + in_.read(buffer_.data(), buffer_.size());
        return next_ != end_;
    }

    input_reader in_;
    std::array<std::uint8_t, 16384> buffer_;
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

} // namespace pindrel
