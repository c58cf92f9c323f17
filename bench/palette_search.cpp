// The palette search (fewest_palettes) on the kinds of pictures the tests convert: four copies
// of sets that first-fit groups badly (8 palettes), nine palettes apart (9), designed pictures of
// up to 8 palettes whose tiles use parts of them, a 4096x4096 scene's 262,144 tiles of 8
// palettes, and 4096 tiles of colour pairs (refused from their colours alone): bench/cgb holds
// each to 10 ms. Then the hardest, where searches give up (bench/palette-search holds each to
// 1 s of processor time): every pair of 8 colours in a tile (6), of 9 (8), of 10 (9, refused);
// text of 5 inks on 5 panels (7), of 5 inks on 7 panels with some pairs missing (8, the most
// steps); and 7 inks on 6 panels, which need 9 (refused), and whose proof takes most of the
// budget.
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
    case 4: // 4096 tiles of their own pairs of colours
        for (int t = 0; t < 4096; ++t) {
            sets.push_back(set_of({2 * t, 2 * t + 1}));
        }
        break;
    case 5: // every pair of 8, 9 and 10 colours
    case 6:
    case 7: {
        const int n = kind + 3;
        for (int a = 0; a < n; ++a) {
            for (int b = a + 1; b < n; ++b) {
                sets.push_back(set_of({a, b}));
            }
        }
        break;
    }
    case 8: // 5 inks on 5 panels
        for (int ink = 0; ink < 5; ++ink) {
            for (int panel = 5; panel < 10; ++panel) {
                sets.push_back(set_of({ink, panel}));
            }
        }
        break;
    case 9: { // 5 inks on 7 panels, some pairs missing
        const char* const rows[] = {".11111.", ".11111.", "1111.11", "111.111", "11..111"};
        for (int ink = 0; ink < 5; ++ink) {
            for (int panel = 0; panel < 7; ++panel) {
                if (rows[ink][panel] == '1') {
                    sets.push_back(set_of({ink, 5 + panel}));
                }
            }
        }
        break;
    }
    default: { // 7 inks on 6 panels: 9, and proving it takes most of the budget
        const char* const rows[] = {"11111.", "11.11.", "111111", "11111.",
                                    "111...", "111.1.", "11.11."};
        for (int ink = 0; ink < 7; ++ink) {
            for (int panel = 0; panel < 6; ++panel) {
                if (rows[ink][panel] == '1') {
                    sets.push_back(set_of({ink, 7 + panel}));
                }
            }
        }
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
BENCHMARK(fewest_palettes)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

} // namespace
