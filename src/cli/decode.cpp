#include "cli/decode.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include <stb_image.h>

namespace pindrel {

void decoded_image::release::operator()(std::uint8_t* pixels) const {
    stbi_image_free(pixels);
}

namespace {

// Feeds the decoder from a stream and notes whether it wanted bytes after the end. Several of
// its readers take the missing bytes of a truncated file as zeros and report success; the
// picture they return is then partly made up, and is refused instead. The decoder reads in two
// ways: refills of its own buffer (the first read is one), which may come back short at the
// end of a complete file, and reads of an exact count it needs, which may not.
struct watched_stream {
    std::FILE* file;
    int refill_size = 0;
    bool read_past_end = false;

    static int read(void* user, char* data, int size) {
        auto* self = static_cast<watched_stream*>(user);
        if (self->refill_size == 0) {
            self->refill_size = size;
        }
        const auto n = static_cast<int>(
            std::fread(data, 1, static_cast<std::size_t>(std::max(size, 0)), self->file));
        if (n < size && (n == 0 || size != self->refill_size)) {
            self->read_past_end = true;
        }
        return n;
    }
    // Skipping past the end leaves the stream at its end, for files and memory streams alike
    // (a memory stream would otherwise stay where it was). The decoder asks `eof` rather than
    // reading again once a read has come back empty, and a seek clears the end-of-file flag:
    // peeking one byte sets it again when there is nothing left.
    static void skip(void* user, int count) {
        std::FILE* file = static_cast<watched_stream*>(user)->file;
        if (std::fseek(file, count, SEEK_CUR) != 0) {
            std::fseek(file, 0, SEEK_END);
        }
        if (const int c = std::fgetc(file); c != EOF) {
            std::ungetc(c, file);
        }
    }
    static int eof(void* user) { return std::feof(static_cast<watched_stream*>(user)->file); }

    static constexpr stbi_io_callbacks callbacks{read, skip, eof};
};

// Two kinds of file the decoder mishandles when asked for grey directly, so they are read in
// the form it decodes them to and made grey here, with the decoder's own luminance rule:
//  - Softimage PIC: when the file is truncated, the reader hands a null buffer to its grey
//    conversion and crashes; asked for RGBA, it skips that conversion and fails cleanly.
//  - 16-bit PNM: the grey conversion treats the 16-bit samples as bytes, and the reduction to
//    8 bits then reads past the end of the converted buffer; asked for its own channels and
//    16 bits, it converts nothing.
enum class reading { grey, pic_as_rgba, pnm_as_16_bit };

reading choose_reading(std::FILE* file) {
    const long start = std::ftell(file);
    std::array<unsigned char, 92> head{};
    const std::size_t n = std::fread(head.data(), 1, head.size(), file);
    std::fseek(file, start, SEEK_SET);
    if (n == head.size() && std::memcmp(head.data(), "\x53\x80\xF6\x34", 4) == 0 &&
        std::memcmp(head.data() + 88, "PICT", 4) == 0) {
        return reading::pic_as_rgba;
    }
    if (n >= 2 && head[0] == 'P' && (head[1] == '5' || head[1] == '6')) {
        watched_stream in{file};
        const bool wide = stbi_is_16_bit_from_callbacks(&watched_stream::callbacks, &in);
        std::fseek(file, start, SEEK_SET);
        return wide ? reading::pnm_as_16_bit : reading::grey;
    }
    return reading::grey;
}

unsigned luminance(unsigned red, unsigned green, unsigned blue) {
    return (red * 77 + green * 150 + blue * 29) >> 8;
}

std::size_t pixel_count(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

std::uint8_t* load_pic(watched_stream& in, int* width, int* height, int* channels) {
    stbi_uc* rgba =
        stbi_load_from_callbacks(&watched_stream::callbacks, &in, width, height, channels, 4);
    if (rgba) {
        for (std::size_t p = 0; p < pixel_count(*width, *height); ++p) {
            const stbi_uc* px = rgba + 4 * p;
            rgba[p] = static_cast<stbi_uc>(luminance(px[0], px[1], px[2]));
        }
    }
    return rgba; // the grey values fill its first quarter
}

std::uint8_t* load_pnm_16_bit(watched_stream& in, int* width, int* height, int* channels) {
    stbi_us* samples =
        stbi_load_16_from_callbacks(&watched_stream::callbacks, &in, width, height, channels, 0);
    if (!samples) {
        return nullptr;
    }
    auto* grey = reinterpret_cast<std::uint8_t*>(samples);
    for (std::size_t p = 0; p < pixel_count(*width, *height); ++p) {
        const stbi_us* px = samples + static_cast<std::size_t>(*channels) * p;
        grey[p] = static_cast<std::uint8_t>(
            (*channels >= 3 ? luminance(px[0], px[1], px[2]) : px[0]) >> 8);
    }
    return grey; // the grey values fill the start of the buffer
}

} // namespace

std::optional<decoded_image> decode_grey(std::FILE* file) {
    int width = 0;
    int height = 0;
    int channels_in_file = 0;
    const reading how = choose_reading(file);
    watched_stream in{file};
    std::uint8_t* pixels = how == reading::pic_as_rgba
                               ? load_pic(in, &width, &height, &channels_in_file)
                           : how == reading::pnm_as_16_bit
                               ? load_pnm_16_bit(in, &width, &height, &channels_in_file)
                               : stbi_load_from_callbacks(&watched_stream::callbacks, &in, &width,
                                                          &height, &channels_in_file, 1);
    decoded_image image{std::unique_ptr<std::uint8_t, decoded_image::release>(pixels), width,
                        height};
    if (!image.pixels || in.read_past_end || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return image;
}

std::uint64_t claimed_pixels(std::FILE* file) {
    int width = 0;
    int height = 0;
    int channels = 0;
    const long start = std::ftell(file);
    watched_stream in{file};
    const bool known =
        stbi_info_from_callbacks(&watched_stream::callbacks, &in, &width, &height, &channels);
    std::fseek(file, start, SEEK_SET);
    if (!known) {
        return 0;
    }
    // A top-down BMP reports a negative height.
    return static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(width))) *
           static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(height)));
}

} // namespace pindrel
