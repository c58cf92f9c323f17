// Reads an input's bytes exactly as the image decoder reads a buffer in memory (stb_image's
// stbi__get8, stbi__get16be and the rest over stbi__start_mem): past the end every byte reads
// as 0 and the position stays put; a skip may go past the end; a read of a block fails when
// the block is not all there. The pre-scan sees each header through this, so that it reads
// what the decoder reads.
#pragma once

#include <cstdint>
#include <span>

namespace pindrel {

class byte_cursor {
  public:
    explicit byte_cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    int get8() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    int get16be() {
        const int high = get8();
        return (high << 8) + get8();
    }
    int get16le() {
        const int low = get8();
        return low + (get8() << 8);
    }
    std::uint32_t get32be() {
        const auto high = static_cast<std::uint32_t>(get16be());
        return (high << 16) + static_cast<std::uint32_t>(get16be());
    }
    std::uint32_t get32le() {
        const auto low = static_cast<std::uint32_t>(get16le());
        return low + (static_cast<std::uint32_t>(get16le()) << 16);
    }
    // stbi__skip: a negative count goes to the end.
    void skip(std::int64_t count) {
        at_ = count < 0 ? bytes_.size() : at_ + static_cast<std::uint64_t>(count);
    }
    // stbi__getn: the block is passed over when it is all there.
    bool getn(std::uint64_t count) {
        if (at_ > bytes_.size() || count > bytes_.size() - at_) {
            return false;
        }
        at_ += count;
        return true;
    }
    // stbi__at_eof
    bool at_eof() const { return at_ >= bytes_.size(); }
    std::uint64_t position() const { return at_; }
    void rewind() { at_ = 0; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t at_ = 0;
};

} // namespace pindrel
