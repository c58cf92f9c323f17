#include "cli/decode.h"

#include <algorithm>
#include <array>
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

// The decoder's Softimage PIC reader, when it fails partway (a truncated file), hands a null
// buffer to its own grey conversion and crashes. Asked for RGBA, the format it decodes to,
// it skips that conversion and fails cleanly; the grey is then computed here with the
// decoder's own luminance rule, so the result is the same.
bool is_softimage_pic(std::FILE* file) {
    std::array<unsigned char, 92> head{};
    const long start = std::ftell(file);
    const std::size_t n = std::fread(head.data(), 1, head.size(), file);
    std::fseek(file, start, SEEK_SET);
    return n == head.size() && std::memcmp(head.data(), "\x53\x80\xF6\x34", 4) == 0 &&
           std::memcmp(head.data() + 88, "PICT", 4) == 0;
}

std::uint8_t* load_pic_as_grey(watched_stream& in, int* width, int* height, int* channels) {
    stbi_uc* rgba =
        stbi_load_from_callbacks(&watched_stream::callbacks, &in, width, height, channels, 4);
    if (!rgba) {
        return nullptr;
    }
    const std::size_t count = static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height);
    for (std::size_t p = 0; p < count; ++p) {
        const stbi_uc* px = rgba + 4 * p;
        rgba[p] = static_cast<stbi_uc>((px[0] * 77 + px[1] * 150 + px[2] * 29) >> 8);
    }
    return rgba; // the grey values fill its first quarter
}

} // namespace

std::optional<decoded_image> decode_grey(std::FILE* file) {
    int width = 0;
    int height = 0;
    int channels_in_file = 0;
    watched_stream in{file};
    std::uint8_t* pixels = is_softimage_pic(file)
                               ? load_pic_as_grey(in, &width, &height, &channels_in_file)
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
    return static_cast<std::uint64_t>(std::max(width, 0)) *
           static_cast<std::uint64_t>(std::max(height, 0));
}

} // namespace pindrel
