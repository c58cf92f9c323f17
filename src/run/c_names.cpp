/*
 * Decides which words cannot serve as the name of an array in generated C, from the spelling
 * alone. One test looks at the characters and the others look the word up in fixed tables, where a
 * true answer means the name is taken. The lookups don't test the form of a name, and the form
 * test knows no keywords, so a caller needs both kinds of answer. The lookups for included headers
 * share the <stdint.h> names, and the one for colour builds on the one for banks. Nothing is kept
 * between calls, so the tests can be asked in any order.
 */
#include "run/c_names.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace pindrel {

namespace {

// Words are matched whole and with their case, so "int" is found here and "Int" is not. The search
// is linear, which leaves the order of the entries free: the groups are for the reader, and a new
// word can go anywhere. Words that only later standards made keywords, such as "nullptr" or
// "constexpr", are refused whichever standard the C will be compiled as.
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

// What <gb/metasprites.h> declares for a sprite sheet's C, which includes it, besides <stdint.h>'s
// names (below).
constexpr std::string_view metasprite_words[] = {
    "metasprite_t", "metasprite_end", "METASPR_ITEM", "METASPR_TERM", "move_metasprite",
    "move_metasprite_ex", "move_metasprite_vflip", "move_metasprite_hflip",
    "move_metasprite_hvflip", "move_metasprite_flipx", "move_metasprite_flipy",
    "move_metasprite_flipxy", "hide_metasprite", "hide_sprites_range", "__current_metasprite",
    "__current_base_tile", "__current_base_prop", "__render_shadow_OAM", "__move_metasprite",
    "__move_metasprite_vflip", "__move_metasprite_hflip", "__move_metasprite_hvflip",
    "__hide_metasprite"};

// What <gb/gb.h> declares for a banked source, which includes it for its bank's macros: GBDK's
// functions, variables, types and macros for the Game Boy, <gb/hardware.h>'s registers and
// flags, and <types.h>'s names, besides <stdint.h>'s (below).
constexpr std::string_view gb_words[] = {
    // Banks and interrupts.
    "BANK", "BANKREF", "BANKREF_EXTERN", "BANKED", "NONBANKED", "CURRENT_BANK", "SWITCH_ROM",
    "SWITCH_RAM", "SWITCH_ROM_MBC1", "SWITCH_ROM_MBC5", "SWITCH_ROM_MBC5_8M", "SWITCH_RAM_MBC1",
    "SWITCH_RAM_MBC5", "ENABLE_RAM", "DISABLE_RAM", "ENABLE_RAM_MBC1", "DISABLE_RAM_MBC1",
    "ENABLE_RAM_MBC5", "DISABLE_RAM_MBC5", "SWITCH_16_8_MODE_MBC1", "SWITCH_4_32_MODE_MBC1",
    "CRITICAL", "INTERRUPT", "int_handler", "remove_VBL", "remove_LCD", "remove_TIM",
    "remove_SIO", "remove_JOY", "add_VBL", "add_LCD", "add_TIM", "add_low_priority_TIM",
    "add_SIO", "add_JOY", "nowait_int_handler", "wait_int_handler", "cancel_pending_interrupts",
    "enable_interrupts", "disable_interrupts", "set_interrupts", "EMPTY_IFLAG", "VBL_IFLAG",
    "LCD_IFLAG", "TIM_IFLAG", "SIO_IFLAG", "JOY_IFLAG",
    // The system, the joypad, the serial port.
    "_cpu", "_is_GBA", "DMG_TYPE", "MGB_TYPE", "CGB_TYPE", "GBA_NOT_DETECTED", "GBA_DETECTED",
    "DEVICE_SUPPORTS_COLOR", "sys_time", "_current_bank", "_io_status", "_io_in", "_io_out",
    "IO_IDLE", "IO_SENDING", "IO_RECEIVING", "IO_ERROR", "mode", "get_mode", "get_system",
    "send_byte", "receive_byte", "delay", "joypad", "waitpad", "waitpadup", "joypad_init",
    "joypad_ex", "joypads_t", "J_UP", "J_DOWN", "J_LEFT", "J_RIGHT", "J_A", "J_B", "J_SELECT",
    "J_START", "M_DRAWING", "M_TEXT_OUT", "M_TEXT_INOUT", "M_NO_SCROLL", "M_NO_INTERP", "reset",
    "vsync", "wait_vbl_done", "display_off", "refresh_OAM", "hiramcpy", "SYSTEM_60HZ",
    "SYSTEM_50HZ",
    // The screen, tiles, maps and sprites.
    "DISPLAY_ON", "DISPLAY_OFF", "HIDE_LEFT_COLUMN", "SHOW_LEFT_COLUMN", "SHOW_BKG", "HIDE_BKG",
    "SHOW_WIN", "HIDE_WIN", "SHOW_SPRITES", "HIDE_SPRITES", "SPRITES_8x16", "SPRITES_8x8",
    "SCREENWIDTH", "SCREENHEIGHT", "DEVICE_SCREEN_WIDTH", "DEVICE_SCREEN_HEIGHT",
    "DEVICE_SCREEN_BUFFER_WIDTH", "DEVICE_SCREEN_BUFFER_HEIGHT", "DEVICE_SCREEN_MAP_ENTRY_SIZE",
    "DEVICE_SPRITE_PX_OFFSET_X", "DEVICE_SPRITE_PX_OFFSET_Y", "DEVICE_WINDOW_PX_OFFSET_X",
    "DEVICE_WINDOW_PX_OFFSET_Y", "DEVICE_SCREEN_PX_WIDTH", "DEVICE_SCREEN_PX_HEIGHT",
    "MINWNDPOSX", "MINWNDPOSY", "MAXWNDPOSX", "MAXWNDPOSY", "DMG_BLACK", "DMG_DARK_GRAY",
    "DMG_LITE_GRAY", "DMG_WHITE", "DMG_PALETTE", "S_PALETTE", "S_FLIPX", "S_FLIPY", "S_PRIORITY",
    "S_PAL", "S_BANK", "MAX_HARDWARE_SPRITES", "HARDWARE_SPRITE_CAN_FLIP_X",
    "HARDWARE_SPRITE_CAN_FLIP_Y", "OAM_item_t", "shadow_OAM", "_shadow_OAM_base",
    "_current_1bpp_colors", "_map_tile_offset", "_submap_tile_offset", "set_vram_byte",
    "get_vram_byte", "get_bkg_xy_addr", "get_win_xy_addr", "set_2bpp_palette",
    "set_1bpp_colors_ex", "set_1bpp_colors", "set_bkg_data", "set_bkg_2bpp_data",
    "set_bkg_1bpp_data", "get_bkg_data", "set_bkg_tiles", "set_bkg_based_tiles",
    "set_bkg_attributes", "set_bkg_submap", "set_bkg_based_submap", "set_bkg_submap_attributes",
    "get_bkg_tiles", "set_bkg_tile_xy", "set_bkg_attribute_xy", "get_bkg_tile_xy", "move_bkg",
    "scroll_bkg", "set_win_data", "set_win_1bpp_data", "get_win_data", "set_win_tiles",
    "set_win_based_tiles", "set_win_submap", "set_win_based_submap", "get_win_tiles",
    "set_win_tile_xy", "get_win_tile_xy", "move_win", "scroll_win", "set_sprite_data",
    "set_sprite_2bpp_data", "set_sprite_1bpp_data", "get_sprite_data", "set_sprite_tile",
    "get_sprite_tile", "set_sprite_prop", "get_sprite_prop", "move_sprite", "scroll_sprite",
    "hide_sprite", "set_data", "get_data", "vmemcpy", "set_tiles", "set_tile_data", "get_tiles",
    "set_native_tile_data", "init_bkg", "init_win", "vmemset", "fill_bkg_rect", "fill_win_rect",
    "fill_rect",
    // <gb/hardware.h>: the registers, under both their names, and the flags.
    "__REG", "__BYTE_REG", "P1_REG", "SB_REG", "SC_REG", "DIV_REG", "TIMA_REG", "TMA_REG",
    "TAC_REG", "IF_REG", "NR10_REG", "NR11_REG", "NR12_REG", "NR13_REG", "NR14_REG", "NR21_REG",
    "NR22_REG", "NR23_REG", "NR24_REG", "NR30_REG", "NR31_REG", "NR32_REG", "NR33_REG",
    "NR34_REG", "NR41_REG", "NR42_REG", "NR43_REG", "NR44_REG", "NR50_REG", "NR51_REG",
    "NR52_REG", "AUD3WAVE", "PCM_SAMPLE", "LCDC_REG", "STAT_REG", "SCY_REG", "SCX_REG", "LY_REG",
    "LYC_REG", "DMA_REG", "BGP_REG", "OBP0_REG", "OBP1_REG", "WY_REG", "WX_REG", "KEY1_REG",
    "VBK_REG", "HDMA1_REG", "HDMA2_REG", "HDMA3_REG", "HDMA4_REG", "HDMA5_REG", "RP_REG",
    "BCPS_REG", "BCPD_REG", "OCPS_REG", "OCPD_REG", "SVBK_REG", "PCM12_REG", "PCM34_REG",
    "IE_REG", "rP1", "rSB", "rSC", "rDIV", "rTIMA", "rTMA", "rTAC", "rIF", "rNR10", "rNR11",
    "rNR12", "rNR13", "rNR14", "rNR21", "rNR22", "rNR23", "rNR24", "rNR30", "rNR31", "rNR32",
    "rNR33", "rNR34", "rNR41", "rNR42", "rNR43", "rNR44", "rNR50", "rNR51", "rNR52", "rLCDC",
    "rSTAT", "rSCY", "rSCX", "rLY", "rLYC", "rDMA", "rBGP", "rOBP0", "rOBP1", "rWY", "rWX",
    "rKEY1", "rVBK", "rHDMA1", "rHDMA2", "rHDMA3", "rHDMA4", "rHDMA5", "rRP", "rBCPS", "rBCPD",
    "rOCPS", "rOCPD", "rSVBK", "rIE", "_VRAM", "_VRAM8000", "_VRAM8800", "_VRAM9000", "_SCRN0",
    "_SCRN1", "_SRAM", "_RAM", "_RAMBANK", "_OAMRAM", "_IO", "_AUD3WAVERAM", "_HRAM",
    "LCDCF_OFF", "LCDCF_ON", "LCDCF_WIN9800", "LCDCF_WIN9C00", "LCDCF_WINOFF", "LCDCF_WINON",
    "LCDCF_BG8800", "LCDCF_BG8000", "LCDCF_BG9800", "LCDCF_BG9C00", "LCDCF_OBJ8", "LCDCF_OBJ16",
    "LCDCF_OBJOFF", "LCDCF_OBJON", "LCDCF_BGOFF", "LCDCF_BGON", "LCDCF_B_ON", "LCDCF_B_WIN9C00",
    "LCDCF_B_WINON", "LCDCF_B_BG8000", "LCDCF_B_BG9C00", "LCDCF_B_OBJ16", "LCDCF_B_OBJON",
    "LCDCF_B_BGON", "STATF_LYC", "STATF_MODE10", "STATF_MODE01", "STATF_MODE00", "STATF_LYCF",
    "STATF_HBL", "STATF_VBL", "STATF_OAM", "STATF_LCD", "STATF_BUSY", "STATF_B_LYC",
    "STATF_B_MODE10", "STATF_B_MODE01", "STATF_B_MODE00", "STATF_B_LYCF", "STATF_B_VBL",
    "STATF_B_OAM", "STATF_B_BUSY", "TACF_START", "TACF_STOP", "TACF_4KHZ", "TACF_16KHZ",
    "TACF_65KHZ", "TACF_262KHZ", "SIOF_CLOCK_EXT", "SIOF_CLOCK_INT", "SIOF_SPEED_1X",
    "SIOF_SPEED_32X", "SIOF_XFER_START", "SIOF_B_CLOCK", "SIOF_B_SPEED", "SIOF_B_XFER_START",
    // <types.h>
    "BOOLEAN", "BYTE", "UBYTE", "WORD", "UWORD", "LWORD", "ULWORD", "DWORD", "UDWORD", "fixed",
    "TRUE", "FALSE", "INT8", "UINT8", "INT16", "UINT16", "INT32", "UINT32", "size_t", "clock_t",
    "OLDCALL", "REENTRANT", "NO_OVERLAY_LOCALS", "NAKED", "SFR", "AT"};

// What <gb/cgb.h> declares for a Game Boy Color source, which includes it for its palettes.
constexpr std::string_view cgb_words[] = {
    "RGB", "RGB8", "RGBHTML", "palette_color_t", "RGB_RED", "RGB_DARKRED", "RGB_GREEN",
    "RGB_DARKGREEN", "RGB_BLUE", "RGB_DARKBLUE", "RGB_CYAN", "RGB_DARKCYAN", "RGB_YELLOW",
    "RGB_DARKYELLOW", "RGB_PURPLE", "RGB_DARKMAGENTA", "RGB_PINK", "RGB_MAGENTA", "RGB_ORANGE",
    "RGB_BROWN", "RGB_TEAL", "RGB_AQUA", "RGB_LIME", "RGB_LIGHTFLESH", "RGB_WHITE",
    "RGB_LIGHTGRAY", "RGB_DARKGRAY", "RGB_BLACK", "set_bkg_palette", "set_sprite_palette",
    "set_bkg_palette_entry", "set_sprite_palette_entry", "cpu_slow", "cpu_fast",
    "set_default_palette", "cgb_compatibility", "CGB_PAL_MASK", "CGB_BANK_MASK",
    "CGB_FLIP_X", "CGB_FLIP_Y", "CGB_PRIORITY", "BCPSF_AUTOINC", "OCPSF_AUTOINC", "VBK_BANK_0",
    "VBK_BANK_1", "VBK_TILES", "VBK_ATTRIBUTES", "BKGF_PRI", "BKGF_YFLIP", "BKGF_XFLIP",
    "BKGF_BANK0", "BKGF_BANK1", "BKGF_CGB_PAL0", "BKGF_CGB_PAL1", "BKGF_CGB_PAL2",
    "BKGF_CGB_PAL3", "BKGF_CGB_PAL4", "BKGF_CGB_PAL5", "BKGF_CGB_PAL6", "BKGF_CGB_PAL7",
    "set_palette_to_rgb", "RGB_TO_UINT16"};

// <stdint.h>'s names besides those of each width (below), which both headers include.
constexpr std::string_view stdint_words[] = {
    "intptr_t", "uintptr_t", "intmax_t", "uintmax_t", "INTPTR_MIN", "INTPTR_MAX", "UINTPTR_MAX",
    "INTMAX_MIN", "INTMAX_MAX", "UINTMAX_MAX", "INTMAX_C", "UINTMAX_C", "PTRDIFF_MIN",
    "PTRDIFF_MAX", "SIZE_MAX", "SIG_ATOMIC_MIN", "SIG_ATOMIC_MAX", "WCHAR_MIN", "WCHAR_MAX",
    "WINT_MIN", "WINT_MAX"};

// N is deduced from the array passed in, so a table can grow without a count to keep in step. A
// pointer parameter would lose that length.
template <std::size_t N> bool among(const std::string_view (&words)[N], std::string_view name) {
    // The comparison is of string_views, by length and content, so a prefix is no match: "set_bkg"
    // is not found through "set_bkg_data". An empty name matches nothing, as no table here holds
    // an empty word.
    return std::find(std::begin(words), std::end(words), name) != std::end(words);
}

// <stdint.h>'s names for each width: int8_t, INT_FAST16_MAX, UINT32_C, ...
bool stdint_width_name(std::string_view name) {
    // The widths are text because they are only ever appended to a name. "int24_t" falls through
    // all four and is not matched.
    for (const std::string_view bits : {"8", "16", "32", "64"}) {
        // The empty kind gives the exact-width names, such as int8_t; the other two give
        // int_least8_t and int_fast8_t. The underscore belongs to the kind, so that the plain
        // names come out without one.
        for (const std::string_view kind : {"", "_least", "_fast"}) {
            // The stem shared by the forms below: "_fast" and "16" give "int_fast16".
            const std::string type = std::string("int").append(kind).append(bits);
            // A copy, because the type names below still need the lower-case stem.
            std::string macro = type;
            // Only a to z are changed; digits and underscores pass through, so "int_fast16"
            // becomes "INT_FAST16". The arithmetic is on ASCII codes, 'i' being 105 - 97 + 65 =
            // 73, which is 'I', and so does not depend on the locale as toupper would.
            std::transform(macro.begin(), macro.end(), macro.begin(),
                           [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
            // For "int_least8" these are int_least8_t, uint_least8_t, INT_LEAST8_MIN,
            // INT_LEAST8_MAX and UINT_LEAST8_MAX. There is no unsigned _MIN, since <stdint.h>
            // defines none: the least unsigned value is 0. The prefix is "u" for a type but "U"
            // for a macro, so the two cases cannot be built from one stem.
            for (const std::string& word : {type + "_t", "u" + type + "_t", macro + "_MIN",
                                            macro + "_MAX", "U" + macro + "_MAX"}) {
                if (name == word) {
                    return true;
                }
            }
            // The macros that write constants exist only for the plain kind: INT8_C and UINT8_C
            // are taken, while INT_FAST8_C is not a <stdint.h> name and stays free. They are apart
            // from the list above for that reason.
            if (kind.empty() && (name == macro + "_C" || name == "U" + macro + "_C")) {
                return true;
            }
        }
    }
    return false;
}

// Underscore counts as a letter, as in C's grammar. The ranges are spelled out because isalpha
// follows the locale and is undefined for a negative char, which a byte of UTF-8 text can be.
bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

} // namespace

// Judges form only: "int" passes here and is caught by reserved_in_c. "hero_2" passes, "2hero"
// fails on its first character, "hero-2" on its hyphen, and an accented letter on its first byte.
bool is_c_identifier(std::string_view name) {
    // The test for empty must come first, since name[0] of an empty view is out of bounds and
    // all_of would be true for no characters. The first character is tested apart because a digit
    // may follow but not begin a name.
    return !name.empty() && letter(name[0]) && std::all_of(name.begin(), name.end(), [](char c) {
        return letter(c) || (c >= '0' && c <= '9');
    });
}

// Applies whatever headers the source includes, unlike the three tests below.
bool reserved_in_c(std::string_view name) {
    return among(reserved, name);
}

// Does not look among the <gb/gb.h> names: "move_metasprite" is taken here, but "move_sprite" is
// not.
bool declared_for_metasprites(std::string_view name) {
    return among(metasprite_words, name) || among(stdint_words, name) || stdint_width_name(name);
}

// Many of these are ordinary words: "mode", "delay" and "reset" are valid identifiers and not
// reserved in C, yet would clash with GBDK's own declarations once the source includes its header.
bool declared_for_banks(std::string_view name) {
    return among(gb_words, name) || among(stdint_words, name) || stdint_width_name(name);
}

// A superset of declared_for_banks: "SWITCH_ROM" and "uint8_t" are refused here too, though
// neither is in the colour table. A name added to the bank table is therefore refused for colour
// as well.
bool declared_for_colour(std::string_view name) {
    return among(cgb_words, name) || declared_for_banks(name);
}

} // namespace pindrel
