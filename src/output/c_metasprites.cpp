#include "output/c_metasprites.h"

namespace pindrel {

namespace {

constexpr std::size_t text_block = std::size_t{1} << 16;

void flush_if_full(std::string& text, std::FILE* out) {
    if (text.size() >= text_block) {
        std::fwrite(text.data(), 1, text.size(), out);
        text.clear();
    }
}

} // namespace

std::string frame_name(std::string_view base, std::size_t k) {
    return std::string(base).append("_metasprite").append(std::to_string(k));
}

std::string frames_name(std::string_view base) {
    return std::string(base).append("_metasprites");
}

void write_metasprites(std::FILE* out, std::string_view base,
                       std::span<const std::vector<sprite_item>> frames) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        text.append("const metasprite_t ").append(frame_name(base, k)).append("[] = {\n");
        for (const auto& item : frames[k]) {
            const char props[] = {'0', 'x', digits[item.props >> 4], digits[item.props & 15], 0};
            text.append("\tMETASPR_ITEM(")
                .append(std::to_string(item.dy))
                .append(", ")
                .append(std::to_string(item.dx))
                .append(", ")
                .append(std::to_string(item.tile))
                .append(", ")
                .append(props)
                .append("),\n");
        }
        text.append("\tMETASPR_TERM\n};\n");
        flush_if_full(text, out);
    }
    text.append("const metasprite_t* const ")
        .append(frames_name(base))
        .append("[")
        .append(std::to_string(frames.size()))
        .append("] = {\n");
    for (std::size_t k = 0; k < frames.size(); ++k) {
        text.append("\t").append(frame_name(base, k)).append(k + 1 < frames.size() ? ",\n" : "\n");
        flush_if_full(text, out);
    }
    text.append("};\n");
    std::fwrite(text.data(), 1, text.size(), out);
}

} // namespace pindrel
