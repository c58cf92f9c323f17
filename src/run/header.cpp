#include "run/header.h"

#include "output/c_header.h"
#include "output/c_metasprites.h"
#include "platform/platform.h"

namespace pindrel {

namespace {

std::string in_capitals(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            c = '_';
        }
    }
    return text;
}

// The #defines, with their values where there is a conversion (0 where there is none).
std::vector<c_define> defines_of(const request& asked, const conversion* result) {
    const grey_image image = result ? result->image() : grey_image{};
    const std::uint64_t count = result ? result->tiles.size() / asked.options.form.tile_size() : 0;
    std::vector<c_define> defines{{in_capitals(asked.array_name) + "_COUNT", count}};
    if (asked.options.map) {
        // Where the array's tiles go: after the tileset's, which are numbered first.
        defines.push_back({in_capitals(asked.array_name) + "_START",
                           asked.options.first_tile + (result ? result->tileset_tiles : 0)});
        const std::string map = in_capitals(asked.map_name);
        defines.push_back({map + "_WIDTH", static_cast<std::uint64_t>(image.width) / 8});
        defines.push_back({map + "_HEIGHT", static_cast<std::uint64_t>(image.height) / 8});
        defines.push_back({map + "_FIRST_TILE", asked.options.first_tile});
    }
    if (asked.options.metasprites) {
        defines.push_back({in_capitals(frames_name(metasprite_base(asked.array_name))) + "_COUNT",
                           result ? result->frames.size() : 0});
    }
    return defines;
}

} // namespace

std::string include_guard(const std::string& header_path) {
    const auto folder_end = header_path.find_last_of(platform::folder_separators());
    std::string guard = in_capitals(header_path.substr(folder_end + 1));
    if (guard.empty() || (guard[0] >= '0' && guard[0] <= '9')) {
        guard = "_" + guard;
    }
    return guard.ends_with("_H") ? guard : guard + "_H";
}

std::vector<std::string> header_macros(const request& asked) {
    std::vector<std::string> macros{include_guard(asked.header_path)};
    for (const auto& define : defines_of(asked, nullptr)) {
        macros.push_back(define.name);
    }
    return macros;
}

std::string header_text(const request& asked, const conversion& result) {
    std::vector<c_declaration> arrays;
    if (!result.tiles.empty()) { // none, where every tile is the tileset's
        arrays.push_back({asked.array_name, result.tiles.size()});
    }
    if (asked.options.metasprites) {
        const std::string base = metasprite_base(asked.array_name);
        for (std::size_t k = 0; k < result.frames.size(); ++k) {
            arrays.push_back(
                {frame_name(base, k), result.frames[k].size() + 1, "const metasprite_t"});
        }
        arrays.push_back({frames_name(base), result.frames.size(), "const metasprite_t* const"});
    }
    if (asked.options.map) {
        arrays.push_back({asked.map_name, result.map.size()});
    }
    return c_header(include_guard(asked.header_path),
                    asked.options.metasprites ? metasprites_include : "",
                    defines_of(asked, &result), arrays);
}

} // namespace pindrel
