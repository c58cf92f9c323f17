// Writes a four-grey PNG for the benchmarks.
//   make_bench_image blocky|noisy|flat|tiles256|crafted|sheet WIDTH HEIGHT OUT.png
// blocky: a random grey per 8x8 block with a one-pixel diagonal in another grey;
// noisy: a random grey per pixel;
// flat: a random grey per 256x256 area, the kind of picture that decodes fastest;
// tiles256: every 8x8 cell one of 256 tiles of random pixels, each of them used;
// crafted: every cell a distinct tile of those chosen against an unkeyed hash table
// (tests/support/crafted_tiles.h);
// sheet: a sprite sheet, every 8x8 cell empty (white, colour 0) or one of 64 tiles of random
// pixels, mirrored at random, so that the sheet holds 256 distinct tiles, 64 with flips;
// sprites: blocky, written as grey and alpha, the white pixels see-through (alpha 0);
// colour256: tiles256's tiles, each through one of 8 palettes of 4 colours (the tile's number
// modulo 8), written in colour: the Game Boy Color's scene of the same tiles.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <random>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "support/crafted_tiles.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: make_bench_image blocky|noisy|flat|tiles256|crafted|sheet|sprites|"
                   "colour256 WIDTH HEIGHT OUT.png\n",
                   stderr);
        return 2;
    }
    const std::string kind = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const unsigned char greys[4] = {0, 85, 170, 255};
    std::mt19937 random(1234);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
    const auto at = [&](int x, int y) -> unsigned char& {
        return pixels[static_cast<std::size_t>(y) * width + x];
    };
    // Of tiles256 and colour256: each cell's tile.
    std::vector<std::size_t> tile_of(static_cast<std::size_t>((width / 8) * (height / 8)));
    if (kind == "crafted") {
        const auto across = static_cast<std::size_t>(width / 8);
        pixels = support::picture_of_tiles(
            support::crafted_tiles(static_cast<std::uint32_t>(across * (height / 8))), across);
    } else if (kind == "noisy") {
        for (auto& p : pixels) {
            p = greys[random() % 4];
        }
    } else if (kind == "sheet") {
        std::vector<unsigned char> tiles(64 * 64);
        for (auto& p : tiles) {
            p = greys[random() % 4];
        }
        for (int cell = 0; cell < (width / 8) * (height / 8); ++cell) {
            // The first 256 cells take each tile in each mirror in turn; the rest, any or none.
            const unsigned pick = cell < 256 ? static_cast<unsigned>(cell) : random() % 320;
            const int cx = cell % (width / 8) * 8;
            const int cy = cell / (width / 8) * 8;
            const std::size_t tile = pick % 64;
            const bool flip_x = pick / 64 % 2 == 1;
            const bool flip_y = pick / 128 % 2 == 1;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    at(cx + x, cy + y) =
                        pick >= 256
                            ? 255
                            : tiles[tile * 64 + static_cast<std::size_t>((flip_y ? 7 - y : y) * 8 +
                                                                         (flip_x ? 7 - x : x))];
                }
            }
        }
    } else if (kind == "tiles256" || kind == "colour256") {
        std::vector<unsigned char> tiles(256 * 64);
        for (auto& p : tiles) {
            p = greys[random() % 4];
        }
        for (int cell = 0; cell < (width / 8) * (height / 8); ++cell) {
            // The first 256 cells take each tile in turn; the rest, any of them.
            const std::size_t tile = cell < 256 ? static_cast<std::size_t>(cell) : random() % 256;
            tile_of[static_cast<std::size_t>(cell)] = tile;
            const int cx = cell % (width / 8) * 8;
            const int cy = cell / (width / 8) * 8;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    at(cx + x, cy + y) = tiles[tile * 64 + static_cast<std::size_t>(y * 8 + x)];
                }
            }
        }
    } else {
        const int block = kind == "flat" ? 256 : 8;
        for (int by = 0; by < height; by += block) {
            for (int bx = 0; bx < width; bx += block) {
                const unsigned fill = random() % 4;
                const unsigned line = (fill + 1 + random() % 3) % 4;
                for (int y = by; y < std::min(by + block, height); ++y) {
                    for (int x = bx; x < std::min(bx + block, width); ++x) {
                        const bool diagonal = kind != "flat" && x - bx == y - by;
                        at(x, y) = greys[diagonal ? line : fill];
                    }
                }
            }
        }
    }
    if (kind == "colour256") {
        // The same cells, each grey made the colour of its rank through the cell's palette, as
        // pixel art is saved: an indexed PNG of the 32 colours.
        // stb writes the indices as a grey PNG, whose data an indexed one shares: its header
        // says so, and the palette follows it.
        std::vector<unsigned char> indices;
        indices.reserve(pixels.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int cell = y / 8 * (width / 8) + x / 8;
                const auto palette = static_cast<unsigned char>(tile_of[static_cast<std::size_t>(cell)] % 8);
                indices.push_back(static_cast<unsigned char>(palette * 4 + at(x, y) / 85));
            }
        }
        std::string grey;
        stbi_write_png_to_func(
            [](void* context, void* data, int size) {
                static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                            static_cast<std::size_t>(size));
            },
            &grey, width, height, 1, indices.data(), width);
        std::string colours;
        for (unsigned i = 0; i < 32; ++i) {
            for (unsigned c = 0; c < 3; ++c) {
                colours += static_cast<char>((i / 4 * 37 + i % 4 * 70 + c * 50) % 256 & 0xF8);
            }
        }
        const auto be32 = [](std::uint32_t v) {
            return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                               static_cast<char>(v >> 8), static_cast<char>(v)};
        };
        const auto chunk = [&](const std::string& type, const std::string& body) {
            std::uint32_t crc = 0xFFFFFFFFu;
            for (const unsigned char c : type + body) {
                crc ^= c;
                for (int k = 0; k < 8; ++k) {
                    crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
                }
            }
            return be32(static_cast<std::uint32_t>(body.size())) + type + body + be32(~crc);
        };
        std::string header = grey.substr(16, 13); // IHDR's data, after the signature
        header[9] = 3;                            // colour type: indexed
        const std::string file = grey.substr(0, 8) + chunk("IHDR", header) +
                                 chunk("PLTE", colours) + grey.substr(8 + 25);
        std::FILE* out = std::fopen(argv[4], "wb");
        const bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
        return out && std::fclose(out) == 0 && written ? 0 : 1;
    }
    if (kind == "sprites") {
        std::vector<unsigned char> pairs;
        pairs.reserve(2 * pixels.size());
        for (const unsigned char grey : pixels) {
            pairs.push_back(grey);
            pairs.push_back(grey == 255 ? 0 : 255);
        }
        return stbi_write_png(argv[4], width, height, 2, pairs.data(), 2 * width) ? 0 : 1;
    }
    return stbi_write_png(argv[4], width, height, 1, pixels.data(), width) ? 0 : 1;
}
