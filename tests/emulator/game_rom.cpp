// A game's ROM made of runs' ROMs, as the page makes one of its images: each ROM's data (from
// 0x4000 on: its screen, then the padding, which nothing reads) a screen, in order.
//   game_rom OUT.gb TITLE ROM...
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "output/rom.h"
#include "run/rom.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: game_rom OUT.gb TITLE ROM...\n";
        return 2;
    }
    std::vector<std::vector<std::uint8_t>> screens;
    for (int k = 3; k < argc; ++k) {
        std::ifstream in(argv[k], std::ios::binary);
        const std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(in), {}};
        if (rom.size() <= pindrel::rom_bank_size) {
            std::cerr << "game_rom: not a ROM: " << argv[k] << "\n";
            return 1;
        }
        screens.emplace_back(rom.begin() + pindrel::rom_bank_size, rom.end());
    }
    const auto rom = pindrel::game_rom_of(screens, argv[2]);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
    return out ? 0 : 1;
}
