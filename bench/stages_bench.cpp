// Throughput of the three stages after decoding, on in-memory four-grey images.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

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

void color_indices(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto grey = noisy_image(width, height);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pindrel::build_color_indices({width, height, grey}));
    }
    set_pixels_per_second(state, width, height);
}

void pack(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto indices = *pindrel::build_color_indices({width, height, noisy_image(width, height)});
    for (auto _ : state) {
        benchmark::DoNotOptimize(pindrel::pack_tiles(indices, width, height));
    }
    set_pixels_per_second(state, width, height);
}

void write_array(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto indices = *pindrel::build_color_indices({width, height, noisy_image(width, height)});
    const auto tiles = pindrel::pack_tiles(indices, width, height);
    null_output sink;
    std::FILE* out = sink.file;
    for (auto _ : state) {
        pindrel::write_c_array(out, "tiles", tiles);
    }
    set_pixels_per_second(state, width, height);
}

void all_stages(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto grey = noisy_image(width, height);
    null_output sink;
    std::FILE* out = sink.file;
    for (auto _ : state) {
        const auto indices = pindrel::build_color_indices({width, height, grey});
        pindrel::write_c_array(out, "tiles", pindrel::pack_tiles(*indices, width, height));
    }
    set_pixels_per_second(state, width, height);
}

// A Game Boy screen, a large sheet, a very large one.
void sizes(benchmark::internal::Benchmark* b) {
    b->Args({160, 144})->Args({1024, 1024})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(color_indices)->Apply(sizes);
BENCHMARK(pack)->Apply(sizes);
BENCHMARK(write_array)->Apply(sizes);
BENCHMARK(all_stages)->Apply(sizes);
