// The palette search (fewest_palettes) on the kinds of pictures the tests convert: four copies
// of sets that first-fit groups badly (8 palettes), nine palettes apart (9), designed pictures of
// up to 8 palettes whose tiles use parts of them, a 4096x4096 scene's 262,144 tiles of 8
// palettes, and 4096 tiles of colour pairs (refused from their colours alone). bench/cgb holds
// each to 10 ms.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "encode/encode.h"

namespace {

using pindrel::colour_set;

colour_set set_of(std::initializer_list<int> colours) {
    colour_set s;
    for (const int c : colours) {
        s.colours[s.count++] = static_cast<pindrel::gbc_colour>(c);
    }
    return s;
}

std::vector<colour_set> family(int kind) {
    std::vector<colour_set> sets;
    std::mt19937 random(21);
    switch (kind) {
    case 0: // four copies of the first-fit gadget
        for (int c = 0; c < 4; ++c) {
            const int o = 6 * c;
            for (const auto& s : {set_of({o, o + 1, o + 4}), set_of({o, o + 1, o + 5}),
                                  set_of({o, o + 3, o + 4}), set_of({o + 1, o + 2, o + 5})}) {
                sets.push_back(s);
            }
        }
        break;
    case 1: // nine palettes apart
        for (int t = 0; t < 9; ++t) {
            sets.push_back(set_of({4 * t, 4 * t + 1, 4 * t + 2, 4 * t + 3}));
        }
        break;
    case 2:   // a designed picture of 8 palettes: each tile a random part of one
    case 3: { // and of a scene's 262,144 tiles, each a whole palette
        const int tiles = kind == 2 ? 24 : 262144;
        for (int t = 0; t < tiles; ++t) {
            const int p = static_cast<int>(random() % 8);
            const unsigned part = kind == 2 ? 1 + random() % 15 : 15;
            colour_set s;
            for (int e = 0; e < 4; ++e) {
                if (part >> e & 1) {
                    s.colours[s.count++] = static_cast<pindrel::gbc_colour>(4 * p + e);
                }
            }
            sets.push_back(s);
        }
        break;
    }
    default: // 4096 tiles of their own pairs of colours
        for (int t = 0; t < 4096; ++t) {
            sets.push_back(set_of({2 * t, 2 * t + 1}));
        }
    }
    return sets;
}

void fewest_palettes(benchmark::State& state) {
    const auto sets = family(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pindrel::fewest_palettes({sets, 4}));
    }
}
BENCHMARK(fewest_palettes)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
