/*
 * Assembles a cartridge image in memory: sizes it, copies in the program and the data, then writes
 * the header over the program's bytes. The order matters at the end: the header checksum covers
 * the fields before it, and the global checksum covers the whole ROM, the header checksum
 * included.
 */
#include "output/rom.h"

#include <algorithm>

namespace pindrel {

namespace {

// What the boot program checks before it starts a cartridge: the logo it shows.
constexpr std::uint8_t logo[48] = {
    0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83, 0x00, 0x0C, 0x00, 0x0D,
    0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E, 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99,
    0xBB, 0xBB, 0x67, 0x63, 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E};

constexpr std::size_t logo_at = 0x104;
constexpr std::size_t title_at = 0x134;
constexpr std::size_t title_size = 11; // then a maker's code, and the colour flag at 0x143
constexpr std::size_t colour_flag_at = 0x143;
constexpr std::size_t cartridge_at = 0x147;
constexpr std::size_t size_at = 0x148;
constexpr std::size_t destination_at = 0x14A;
constexpr std::size_t old_licensee_at = 0x14B;
constexpr std::size_t header_sum_at = 0x14D;
constexpr std::size_t global_sum_at = 0x14E;

} // namespace

std::vector<std::uint8_t> game_boy_rom(std::span<const std::uint8_t> program,
                                       std::span<const std::uint8_t> data, std::string_view title,
                                       bool colour) {
    std::size_t size = 2 * rom_bank_size;
    std::uint8_t size_code = 0;
    // Data of 0x4000 bytes still fit 32 KB, code 0; one byte more doubles the size to 64 KB, code
    // 1. The code counts the doublings.
    while (size < rom_bank_size + data.size()) {
        size *= 2;
        ++size_code;
    }
    std::vector<std::uint8_t> rom(size, 0xFF);
    std::copy_n(program.begin(), rom_bank_size, rom.begin());
    std::copy(data.begin(), data.end(), rom.begin() + rom_bank_size);
    std::copy(std::begin(logo), std::end(logo), rom.begin() + logo_at);
    // Clears up to the colour flag, so a short title ends in zeros and the maker's code is zero
    // too.
    std::fill_n(rom.begin() + title_at, colour_flag_at - title_at, 0);
    for (std::size_t i = 0; i < title.size() && i < title_size; ++i) {
        const char c = title[i];
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // "my game" becomes "MY_GAME".
        rom[title_at + i] = static_cast<std::uint8_t>(
            kept ? c : (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : '_');
    }
    rom[colour_flag_at] = colour ? 0x80 : 0x00;
    rom[0x144] = rom[0x145] = 0x30; // new licensee "00"
    rom[0x146] = 0;                 // no Super Game Boy functions
    rom[cartridge_at] = size_code == 0 ? 0x00 : 0x19; // ROM only, or an MBC5
    rom[size_at] = size_code;
    rom[0x149] = 0; // no cartridge RAM
    rom[destination_at] = 0x01;
    rom[old_licensee_at] = 0x33; // the new licensee's code says
    rom[0x14C] = 0;              // version
    std::uint8_t sum = 0;
    // Runs over 0x134 to 0x14C, so a field there changed later needs a new sum. Each byte also
    // takes off 1, modulo 256: 25 zero bytes would give 0xE7.
    for (std::size_t i = title_at; i < header_sum_at; ++i) {
        sum = static_cast<std::uint8_t>(sum - rom[i] - 1);
    }
    rom[header_sum_at] = sum;
    std::uint16_t global = 0;
    for (std::size_t i = 0; i < rom.size(); ++i) {
        // The sum's own two bytes, still padding here, are left out.
        if (i != global_sum_at && i != global_sum_at + 1) {
            global = static_cast<std::uint16_t>(global + rom[i]);
        }
    }
    // High byte first, unlike the console's usual order.
    rom[global_sum_at] = static_cast<std::uint8_t>(global >> 8);
    rom[global_sum_at + 1] = static_cast<std::uint8_t>(global);
    return rom;
}

} // namespace pindrel
