// What decoding an input may take, from its pre-scan and its size: the figures the README and
// the manual page give.
#include <gtest/gtest.h>

#include <chrono>

#include <sys/resource.h>

#include <string>

#include "decode/limits.h"
#include "decode/load.h"
#include "input/input.h"

namespace {

using namespace std::chrono_literals;
using pindrel::image_format;

pindrel::prescan claim(image_format format, std::uint64_t width, std::uint64_t height) {
    pindrel::prescan scan;
    scan.format = format;
    scan.width = width;
    scan.height = height;
    return scan;
}

pindrel::prescan gif(std::uint64_t width, std::uint64_t height, std::uint64_t frame_width,
                     std::uint64_t frame_height) {
    auto scan = claim(image_format::gif, width, height);
    scan.frame_width = frame_width;
    scan.frame_height = frame_height;
    return scan;
}

constexpr std::uint64_t mib = 1 << 20;

TEST(Limits, ProcessorTimeAndMemoryGrowWithTheClaim) {
    const struct {
        const char* what;
        pindrel::prescan scan;
        std::uint64_t file_size;
        bool fits;
        std::chrono::milliseconds cpu_time;
        std::uint64_t memory;
    } cases[] = {
        // 3 s, and 1 MiB and twice the file's size, whatever the claim.
        {"no claim", claim(image_format::png, 0, 0), 1000, true, 3000ms, mib + 2000},
        // 250 ns more for each pixel claimed; the memory per pixel of the format (PNG 40,
        // PNM 8), each side rounded up to 32.
        {"a 4096 x 4096 PNG", claim(image_format::png, 4096, 4096), 100'000, true, 7194ms,
         mib + 200'000 + 4096 * 4096 * 40},
        {"a 1000 x 1000 PGM", claim(image_format::pnm, 1000, 1000), 1'000'020, true, 3250ms,
         mib + 2'000'040 + 1024 * 1024 * 8},
        {"a 160 x 144 GIF", gif(160, 144, 160, 144), 500, true, 3005ms,
         mib + 1000 + 160 * 160 * 16},
        // A GIF's screen: as large as its bytes could fill, or 2048 x 2048 whatever they are,
        // where its first frame fits its bytes.
        {"an 8 x 8 frame on a 2048 x 2048 GIF screen", gif(2048, 2048, 8, 8), 100, true, 4048ms,
         mib + 200 + 2048 * 2048 * 16},
        {"an 8 x 8 frame on a 2048 x 2056 GIF screen", gif(2048, 2056, 8, 8), 100, false, 3000ms,
         mib + 200},
        {"a 512 x 512 frame, 100 bytes", gif(512, 512, 512, 512), 100, false, 3000ms, mib + 200},
        // A claim beyond the bytes gets the base figures (and is refused).
        {"a PGM claiming more pixels than bytes", claim(image_format::pnm, 1000, 1000), 999'999,
         false, 3000ms, mib + 1'999'998},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto limits = pindrel::limits_for(c.scan, c.file_size);
        EXPECT_EQ(limits.claim_fits, c.fits);
        EXPECT_EQ(limits.cpu_time, c.cpu_time);
        EXPECT_EQ(limits.memory_bytes, c.memory);
    }
}

// The processor time a claim allows, beyond the base every run has, pays for decoding what it
// claims, with room to spare, in every format: shown on the images that claim the most per
// byte, one a format, timed as they decode.
TEST(LimitsTiming, TheTimePerClaimedPixelPaysForDecodingIt) {
    const auto processor_seconds = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    for (const char* file : {"deflate-1-bit.png", "lzw.gif", "one-bit-codes.jpg", "packbits.psd",
                             "runs.hdr", "runs.pic", "runs.tga"}) {
        SCOPED_TRACE(file);
        const auto input =
            pindrel::read_input(std::string(FIXTURES_DIR) + "/largest-expansions/" + file);
        ASSERT_TRUE(input);
        const auto scan = pindrel::prescan_input(*input);
        const auto claimed = pindrel::limits_for(scan, input->size()).cpu_time -
                             pindrel::limits_for(pindrel::prescan{}, input->size()).cpu_time;
        const double start = processor_seconds();
        ASSERT_TRUE(pindrel::load_image(*input, {}).image);
        const double used = processor_seconds() - start;
        EXPECT_GE(std::chrono::duration<double>(claimed).count(), 2 * used);
    }
}

} // namespace
