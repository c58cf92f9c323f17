#include "run/c_names.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace pindrel {

namespace {

constexpr std::string_view reserved[] = {
    // C89 to C23.
    "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex", "_Decimal128", "_Decimal32",
    "_Decimal64", "_Generic", "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local",
    "alignas", "alignof", "auto", "bool", "break", "case", "char", "const", "constexpr", "continue",
    "default", "do", "double", "else", "enum", "extern", "false", "float", "for", "goto", "if",
    "inline", "int", "long", "nullptr", "register", "restrict", "return", "short", "signed",
    "sizeof", "static", "static_assert", "struct", "switch", "thread_local", "true", "typedef",
    "typeof", "typeof_unqual", "union", "unsigned", "void", "volatile", "while",
    // SDCC's own words, on every port it compiles for.
    "__addressmod", "__asm", "__at", "__banked", "__bit", "__builtin_offsetof", "__code",
    "__cosmic", "__critical", "__data", "__eeprom", "__endasm", "__far", "__flash", "__iar",
    "__idata", "__interrupt", "__naked", "__near", "__nonbanked", "__pdata", "__preserves_regs",
    "__raisonance", "__reentrant", "__sbit", "__sdcccall", "__sfr", "__sfr16", "__sfr32",
    "__shadowregs", "__smallc", "__sram", "__trap", "__typeof", "__using", "__wparam", "__xdata",
    "__z88dk_callee", "__z88dk_fastcall", "__z88dk_params_offset", "__z88dk_shortcall", "_Pragma",
    "__func__",
    // Macros: the standard's own, the null pointer's, and those SDCC defines for the ports GBDK
    // builds for (sm83, z80, mos6502).
    "NULL", "__DATE__", "__FILE__", "__LINE__", "__TIME__", "__STDC__", "__STDC_HOSTED__",
    "__STDC_ISO_10646__", "__STDC_NO_ATOMICS__", "__STDC_NO_COMPLEX__", "__STDC_NO_THREADS__",
    "__STDC_NO_VLA__", "__STDC_UTF_16__", "__STDC_UTF_32__", "__STDC_VERSION__", "__SDCC",
    "__SDCCCALL", "__SDCC_CHAR_UNSIGNED", "__SDCC_FLOAT_REENT", "__SDCC_INT_LONG_REENT",
    "__SDCC_MODEL_LARGE", "__SDCC_REVISION", "__SDCC_STACK_AUTO", "__SDCC_VERSION_MAJOR",
    "__SDCC_VERSION_MINOR", "__SDCC_VERSION_PATCH", "__SDCC_mos6502", "__SDCC_sm83", "__SDCC_z80"};

// What <gb/metasprites.h> declares for a sprite sheet's C, which includes it: its own names
// and those of <stdint.h>, whose types it uses.
constexpr std::string_view metasprite_words[] = {"metasprite_t",
                                                 "metasprite_end",
                                                 "METASPR_ITEM",
                                                 "METASPR_TERM",
                                                 "move_metasprite",
                                                 "move_metasprite_ex",
                                                 "move_metasprite_vflip",
                                                 "move_metasprite_hflip",
                                                 "move_metasprite_hvflip",
                                                 "move_metasprite_flipx",
                                                 "move_metasprite_flipy",
                                                 "move_metasprite_flipxy",
                                                 "hide_metasprite",
                                                 "hide_sprites_range",
                                                 "__current_metasprite",
                                                 "__current_base_tile",
                                                 "__current_base_prop",
                                                 "__render_shadow_OAM",
                                                 "__move_metasprite",
                                                 "__move_metasprite_vflip",
                                                 "__move_metasprite_hflip",
                                                 "__move_metasprite_hvflip",
                                                 "__hide_metasprite",
                                                 "intptr_t",
                                                 "uintptr_t",
                                                 "intmax_t",
                                                 "uintmax_t",
                                                 "INTPTR_MIN",
                                                 "INTPTR_MAX",
                                                 "UINTPTR_MAX",
                                                 "INTMAX_MIN",
                                                 "INTMAX_MAX",
                                                 "UINTMAX_MAX",
                                                 "INTMAX_C",
                                                 "UINTMAX_C",
                                                 "PTRDIFF_MIN",
                                                 "PTRDIFF_MAX",
                                                 "SIZE_MAX",
                                                 "SIG_ATOMIC_MIN",
                                                 "SIG_ATOMIC_MAX",
                                                 "WCHAR_MIN",
                                                 "WCHAR_MAX",
                                                 "WINT_MIN",
                                                 "WINT_MAX"};

// <stdint.h>'s names for each width: int8_t, INT_FAST16_MAX, UINT32_C, ...
bool stdint_width_name(std::string_view name) {
    for (const std::string_view bits : {"8", "16", "32", "64"}) {
        for (const std::string_view kind : {"", "_least", "_fast"}) {
            const std::string type = std::string("int").append(kind).append(bits);
            std::string macro = type;
            std::transform(macro.begin(), macro.end(), macro.begin(),
                           [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
            for (const std::string& word : {type + "_t", "u" + type + "_t", macro + "_MIN",
                                            macro + "_MAX", "U" + macro + "_MAX"}) {
                if (name == word) {
                    return true;
                }
            }
            if (kind.empty() && (name == macro + "_C" || name == "U" + macro + "_C")) {
                return true;
            }
        }
    }
    return false;
}

bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

} // namespace

bool is_c_identifier(std::string_view name) {
    return !name.empty() && letter(name[0]) && std::all_of(name.begin(), name.end(), [](char c) {
        return letter(c) || (c >= '0' && c <= '9');
    });
}

bool reserved_in_c(std::string_view name) {
    return std::find(std::begin(reserved), std::end(reserved), name) != std::end(reserved);
}

bool declared_for_metasprites(std::string_view name) {
    return std::find(std::begin(metasprite_words), std::end(metasprite_words), name) !=
               std::end(metasprite_words) ||
           stdint_width_name(name);
}

} // namespace pindrel
