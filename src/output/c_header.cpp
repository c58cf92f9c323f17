/*
 * Builds a whole C header as one string, in a fixed order: guard, includes, defines, references,
 * arrays.
 */
#include "output/c_header.h"

namespace pindrel {

std::string c_header(const std::string& guard, std::string_view includes,
                     std::span<const c_define> defines, std::string_view references,
                     std::span<const c_declaration> arrays) {
    std::string text = "#ifndef " + guard + "\n#define " + guard + "\n\n";
    if (!includes.empty()) {
        text.append(includes).append("\n");
    }
    for (const auto& define : defines) {
        text += "#define " + define.name + " " + std::to_string(define.value) + "\n";
    }
    // This newline comes even without defines. The declarations follow `references` directly, so
    // that text has to end its own lines.
    text.append("\n").append(references);
    for (const auto& array : arrays) {
        text +=
            "extern " + array.type + " " + array.name + "[" + std::to_string(array.size) + "];\n";
    }
    return text + "\n#endif\n";
}

} // namespace pindrel
