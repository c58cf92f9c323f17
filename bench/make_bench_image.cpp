// Writes a four-grey PNG for the benchmarks.
//   make_bench_image blocky|noisy SIZE OUT.png
// blocky: a random grey per 8x8 block with a one-pixel diagonal in another grey;
// noisy: a random grey per pixel.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <stb_image_write.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: make_bench_image blocky|noisy SIZE OUT.png\n", stderr);
        return 2;
    }
    const std::string kind = argv[1];
    const int size = std::atoi(argv[2]);
    const unsigned char greys[4] = {0, 85, 170, 255};
    std::mt19937 random(1234);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size);
    if (kind == "noisy") {
        for (auto& p : pixels) {
            p = greys[random() % 4];
        }
    } else {
        for (int by = 0; by < size; by += 8) {
            for (int bx = 0; bx < size; bx += 8) {
                const unsigned block = random() % 4;
                const unsigned line = (block + 1 + random() % 3) % 4;
                for (int y = 0; y < 8; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        pixels[static_cast<std::size_t>(by + y) * size + bx + x] =
                            greys[x == y ? line : block];
                    }
                }
            }
        }
    }
    return stbi_write_png(argv[3], size, size, 1, pixels.data(), size) ? 0 : 1;
}
