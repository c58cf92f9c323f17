// Throughput of the stages after decoding, on in-memory four-grey images: each stage on a
// whole image and on one band of eight pixel rows, and all of them together as the tool runs
// them, band by band; and the Game Boy Color's: each tile's colours read from RGB samples as
// the decoder gives them (four colours a tile, through 8 palettes), and the tiles made through
// their palettes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "encode/encode.h"
#include "output/c_array.h"

namespace {

std::vector<std::uint8_t> noisy_image(int width, int height) {
    std::mt19937 random(5);
    const std::uint8_t greys[4] = {0, 85, 170, 255};
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
    for (auto& g : grey) {
        g = greys[random() % 4];
    }
    return grey;
}

// Keeps nothing, in large blocks, so the writer is measured rather than the device.
struct null_output {
    std::FILE* file = std::fopen("/dev/null", "w");
    null_output() { std::setvbuf(file, nullptr, _IOFBF, 1 << 20); }
    ~null_output() { std::fclose(file); }
};

void set_pixels_per_second(benchmark::State& state, int width, int height) {
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(width) * height *
                                                        static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void find_levels(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto grey = noisy_image(width, height);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pindrel::find_grey_levels(grey));
    }
    set_pixels_per_second(state, width, height);
}

// The colour numbers of a whole image, the image's levels found first.
std::vector<std::uint8_t> indices_of(const std::vector<std::uint8_t>& grey) {
    std::vector<std::uint8_t> indices(grey.size());
    pindrel::colour_pixels(grey, {}, {*pindrel::find_grey_levels(grey)}, indices);
    return indices;
}

std::vector<std::uint8_t> packed(const std::vector<std::uint8_t>& indices, int width, int height) {
    std::vector<std::uint8_t> tiles(indices.size() / 4);
    pindrel::pack_tiles(indices, width, height, tiles);
    return tiles;
}

void color_indices(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto grey = noisy_image(width, height);
    for (auto _ : state) {
        benchmark::DoNotOptimize(indices_of(grey));
    }
    set_pixels_per_second(state, width, height);
}

void pack(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto indices = indices_of(noisy_image(width, height));
    for (auto _ : state) {
        benchmark::DoNotOptimize(packed(indices, width, height));
    }
    set_pixels_per_second(state, width, height);
}

void write_array(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto indices = indices_of(noisy_image(width, height));
    const auto tiles = packed(indices, width, height);
    null_output sink;
    for (auto _ : state) {
        pindrel::write_c_array(sink.file, "tiles", tiles);
    }
    set_pixels_per_second(state, width, height);
}

// One band of eight rows, width pixels wide, through buffers made once.
void rank_band(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const auto grey = noisy_image(width, 8);
    const auto levels = *pindrel::find_grey_levels(grey);
    std::vector<std::uint8_t> indices(grey.size());
    for (auto _ : state) {
        pindrel::colour_pixels(grey, {}, {levels}, indices);
        benchmark::DoNotOptimize(indices.data());
    }
    set_pixels_per_second(state, width, 8);
}

void pack_band(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const auto indices = indices_of(noisy_image(width, 8));
    std::vector<std::uint8_t> tiles(indices.size() / 4);
    for (auto _ : state) {
        pindrel::pack_tiles(indices, width, 8, tiles);
        benchmark::DoNotOptimize(tiles.data());
    }
    set_pixels_per_second(state, width, 8);
}

// Everything after decoding, as the tool does it: the greys of the whole image counted, then
// rank and pack band by band into the tile bytes, then the array written.
void all_stages(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto grey = noisy_image(width, height);
    null_output sink;
    for (auto _ : state) {
        const auto levels = pindrel::find_grey_levels(grey);
        std::vector<std::uint8_t> tiles;
        tiles.reserve(grey.size() / 4);
        pindrel::pack_in_bands({width, height, grey, {}}, {*levels},
                               [&tiles](std::span<const std::uint8_t> band) {
                                   tiles.insert(tiles.end(), band.begin(), band.end());
                               });
        pindrel::write_c_array(sink.file, "tiles", tiles);
    }
    set_pixels_per_second(state, width, height);
}

// RGB samples of a scene of tiles of four colours each, through 8 palettes of their own.
std::vector<std::uint8_t> colour_scene(int width, int height) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned palette = static_cast<unsigned>((x / 8 + y / 8 * (width / 8)) % 8);
            const unsigned entry = random() % 4;
            std::uint8_t* px = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            px[0] = static_cast<std::uint8_t>(32 * palette);
            px[1] = static_cast<std::uint8_t>(64 * entry);
            px[2] = static_cast<std::uint8_t>(255 - 32 * palette);
        }
    }
    return rgb;
}

pindrel::grey_image colour_image(const std::vector<std::uint8_t>& rgb, int width, int height) {
    return {width, height, {}, {}, {rgb.data(), 3, 1}};
}

void colour_units(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto rgb = colour_scene(width, height);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pindrel::colours_of_units(colour_image(rgb, width, height), 8, 4));
    }
    set_pixels_per_second(state, width, height);
}

void colour_tiles(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto rgb = colour_scene(width, height);
    const pindrel::grey_image image = colour_image(rgb, width, height);
    auto units = pindrel::colours_of_units(image, 8, 4);
    const auto groups = pindrel::maximal_sets(units.sets);
    const auto plan = pindrel::plan_colours(std::move(units), {}, groups, 0, false, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pindrel::tiles_in_form(image, {{}, false, 0, &plan}, {}));
    }
    set_pixels_per_second(state, width, height);
}

// A Game Boy screen, a large sheet, a very large one.
void sizes(benchmark::internal::Benchmark* b) {
    b->Args({160, 144})->Args({1024, 1024})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

void band_widths(benchmark::internal::Benchmark* b) {
    b->Arg(160)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(find_levels)->Apply(sizes);
BENCHMARK(color_indices)->Apply(sizes);
BENCHMARK(pack)->Apply(sizes);
BENCHMARK(write_array)->Apply(sizes);
BENCHMARK(rank_band)->Apply(band_widths);
BENCHMARK(pack_band)->Apply(band_widths);
BENCHMARK(all_stages)->Apply(sizes);
BENCHMARK(colour_units)->Apply(sizes);
BENCHMARK(colour_tiles)->Apply(sizes);
