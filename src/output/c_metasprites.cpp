/*
 * Formats metasprite tables into one string kept from call to call, written out whenever it
 * reaches the block size. Each `frame` call takes the next number, and `finish` lists the tables
 * by those same numbers, so it comes once, after the last frame; whatever text is still held
 * reaches the file through it.
 */
#include "output/c_metasprites.h"

#include <charconv>

namespace pindrel {

namespace {

constexpr std::size_t text_block = std::size_t{1} << 16;

void flush_if_full(std::string& text, std::FILE* out) {
    if (text.size() >= text_block) {
        std::fwrite(text.data(), 1, text.size(), out);
        text.clear();
    }
}

void append_number(std::string& text, std::int32_t number) {
    // Room for the longest value, "-2147483648", at 11 characters; the end pointer gives the
    // length, so no NUL is needed.
    char digits[12];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

} // namespace

void metasprite_writer::frame(std::span<const sprite_item> items) {
    constexpr char digits[] = "0123456789ABCDEF";
    text_.append("const metasprite_t ").append(frame_name(frames_++)).append("[] = {\n");
    for (const auto& item : items) {
        // Not NUL-terminated, hence the explicit size below: 0x20 gives "0x20),\n".
        const char props[] = {'0', 'x', digits[item.props >> 4], digits[item.props & 15], ')',
                              ',', '\n'};
        text_.append("\tMETASPR_ITEM(");
        append_number(text_, item.dy);
        text_.append(", ");
        append_number(text_, item.dx);
        text_.append(", ");
        append_number(text_, item.tile);
        text_.append(", ").append(props, sizeof props);
    }
    text_.append("\tMETASPR_TERM\n};\n");
    flush_if_full(text_, out_);
}

void metasprite_writer::finish() {
    text_.append("const metasprite_t* const ")
        .append(frames_name_)
        .append("[")
        .append(std::to_string(frames_))
        .append("] = {\n");
    for (std::size_t k = 0; k < frames_; ++k) {
        text_.append("\t").append(frame_name(k)).append(k + 1 < frames_ ? ",\n" : "\n");
        flush_if_full(text_, out_);
    }
    text_.append("};\n");
    std::fwrite(text_.data(), 1, text_.size(), out_);
    text_.clear();
}

} // namespace pindrel
