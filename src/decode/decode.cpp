#include "decode/decode.h"

#include <algorithm>
#include <cstring>

#include <stb_image.h>

namespace pindrel {

void decoded_image::release::operator()(std::uint8_t* pixels) const {
    stbi_image_free(pixels);
}

namespace {

// Feeds the decoder and notes whether it wanted bytes after the end. Several of its readers
// take the missing bytes of a truncated file as zeros and report success. The decoder reads
// in two ways: refills of its own buffer (the first read is one), which may come back short
// at the end of a complete file, and reads of an exact count it needs, which may not.
//
// After the end it can be given `filler` bytes other than zeros: a decoding whose pixels
// change with them depended on bytes the file does not have.
struct watched_stream {
    input_reader in;
    std::uint64_t filler = 0;
    int refill_size = 0;
    bool read_past_end = false;

    static constexpr unsigned char filler_byte = 0xA5;

    static int read(void* user, char* data, int size) {
        auto* self = static_cast<watched_stream*>(user);
        if (self->refill_size == 0) {
            self->refill_size = size;
        }
        const auto wanted = static_cast<std::size_t>(std::max(size, 0));
        std::size_t n = self->in.read(data, wanted);
        if (n < wanted) {
            const auto extra =
                static_cast<std::size_t>(std::min<std::uint64_t>(wanted - n, self->filler));
            std::memset(data + n, filler_byte, extra);
            self->filler -= extra;
            n += extra;
        }
        if (n < wanted && (n == 0 || size != self->refill_size)) {
            self->read_past_end = true;
        }
        return static_cast<int>(n);
    }
    static void skip(void* user, int count) {
        auto* self = static_cast<watched_stream*>(user);
        const auto wanted = static_cast<std::uint64_t>(std::max(count, 0));
        const std::uint64_t before = self->in.position();
        self->in.skip(wanted);
        const std::uint64_t beyond = wanted - (self->in.position() - before);
        self->filler -= std::min(beyond, self->filler);
    }
    static int eof(void* user) {
        const auto* self = static_cast<watched_stream*>(user);
        return self->in.at_end() && self->filler == 0;
    }

    static constexpr stbi_io_callbacks callbacks{read, skip, eof};
};

unsigned luminance(unsigned red, unsigned green, unsigned blue) {
    return (red * 77 + green * 150 + blue * 29) >> 8;
}

std::size_t pixel_count(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Two kinds of file the decoder mishandles when asked for grey directly are read in the form
// it decodes them to and made grey here, with the decoder's own luminance rule:
//  - Softimage PIC: when the file is truncated, the reader hands a null buffer to its grey
//    conversion and crashes; asked for RGBA, it skips that conversion and fails cleanly.
//  - 16-bit PNM: the grey conversion treats the 16-bit samples as bytes, and the reduction to
//    8 bits then reads past the end of the converted buffer; asked for its own channels and
//    16 bits, it converts nothing.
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

std::optional<decoded_image> load(watched_stream& in, const image_header& header, bool safe) {
    int width = 0;
    int height = 0;
    int channels_in_file = 0;
    std::uint8_t* pixels = safe && header.format == image_format::pic
                               ? load_pic(in, &width, &height, &channels_in_file)
                           : safe && header.format == image_format::pnm && header.wide_samples
                               ? load_pnm_16_bit(in, &width, &height, &channels_in_file)
                               : stbi_load_from_callbacks(&watched_stream::callbacks, &in, &width,
                                                          &height, &channels_in_file, 1);
    decoded_image image{std::unique_ptr<std::uint8_t, decoded_image::release>(pixels), width,
                        height};
    if (!image.pixels || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return image;
}

// Tells decodings apart without keeping two pictures in the decoder's memory budget.
std::uint64_t fingerprint(const decoded_image& image) {
    std::uint64_t hash = 14695981039346656037u; // FNV-1a
    const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211u; };
    mix(static_cast<std::uint64_t>(image.width));
    mix(static_cast<std::uint64_t>(image.height));
    for (const std::uint8_t g : image.view().pixels) {
        mix(g);
    }
    return hash;
}

// Enough to change what any reader makes of the bytes it is missing, few enough that a
// reader that scans on to an end marker soon reaches the end.
constexpr std::uint64_t max_filler = 4096;

} // namespace

std::optional<decoded_image> decode_grey(image_input& input, const image_header& header,
                                         bool safe_readings) {
    watched_stream first{input_reader(input)};
    auto image = load(first, header, safe_readings);
    if (!image || !first.read_past_end) {
        return image;
    }
    // The decoder read past the end, where it sees zeros. If the picture stays the same with
    // other bytes there, those bytes were not pixels (a missing trailer or end marker, say).
    const std::uint64_t with_zeros = fingerprint(*image);
    image.reset();
    watched_stream again{input_reader(input), max_filler};
    image = load(again, header, safe_readings);
    if (!image || fingerprint(*image) != with_zeros) {
        return std::nullopt;
    }
    return image;
}

} // namespace pindrel
