#include "decode/decode_once.h"

#include <climits>
#include <vector>

namespace pindrel {

namespace {

struct decoder_call {
    std::span<const std::uint8_t> bytes;
    pindrel_decoding& decoding;
    int width = 0;
    int height = 0;
    int channels = 0;

    void* operator()(bool sixteen_bit, int wanted_channels) {
        return pindrel_decode_from_memory(bytes.data(), static_cast<int>(bytes.size()), sixteen_bit,
                                          wanted_channels, &decoding, &width, &height, &channels);
    }
    std::size_t pixel_count() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
};

// The readings other than grey (prescan.h), made grey here, with the decoder's own luminance
// rule; the alpha kept where asked for.
std::uint8_t* load_rgba(decoder_call& call, std::vector<std::uint8_t>* alpha) {
    auto* rgba = static_cast<std::uint8_t*>(call(false, 4));
    if (!rgba) {
        return nullptr;
    }
    if (alpha) {
        alpha->resize(call.pixel_count());
    }
    // One pass: the grey of pixel p goes to byte p, which no later pixel reads.
    for (std::size_t p = 0; p < call.pixel_count(); ++p) {
        if (alpha) {
            (*alpha)[p] = rgba[4 * p + 3];
        }
        rgba[p] = static_cast<std::uint8_t>(luminance(rgba[4 * p], rgba[4 * p + 1], rgba[4 * p + 2]));
    }
    return rgba; // the grey values fill its first quarter
}

// Grey and alpha, as the decoder makes them of any file (alpha 255 where the file has none):
// the alpha apart, the grey values moved to the start of the buffer.
std::uint8_t* load_grey_alpha(decoder_call& call, std::vector<std::uint8_t>& alpha) {
    auto* pairs = static_cast<std::uint8_t*>(call(false, 2));
    if (pairs) {
        alpha.resize(call.pixel_count());
        for (std::size_t p = 0; p < call.pixel_count(); ++p) {
            alpha[p] = pairs[2 * p + 1];
            pairs[p] = pairs[2 * p];
        }
    }
    return pairs;
}

// Asked for its own channels and 16 bits, the PNM reader converts nothing, and hands over the
// samples as the file has them, most significant byte first (the decoder does not put them in
// the machine's order); their high bytes are what the decoder makes them at 8 bits.
std::uint16_t sample(const std::uint8_t* px, std::size_t c) {
    return static_cast<std::uint16_t>(px[2 * c] << 8 | px[2 * c + 1]);
}
std::uint8_t grey_of_16_bit(const std::uint8_t* px, std::size_t channels) {
    return static_cast<std::uint8_t>(
        (channels >= 3 ? luminance(sample(px, 0), sample(px, 1), sample(px, 2)) : sample(px, 0)) >> 8);
}

std::uint8_t* load_own_16_bit(decoder_call& call) {
    auto* samples = static_cast<std::uint8_t*>(call(true, 0));
    if (samples) {
        const auto channels = static_cast<std::size_t>(call.channels);
        for (std::size_t p = 0; p < call.pixel_count(); ++p) {
            samples[p] = grey_of_16_bit(samples + 2 * channels * p, channels);
        }
    }
    return samples; // the grey values fill the start of the buffer
}

// In colour: the samples as the decoder gives them, read where they lie (rgb_pixels). Three
// channels where the file has no alpha, which is all a colour needs; four where it may (the
// alpha kept apart where asked for), and for the readings that must be asked for RGBA.
std::uint8_t* load_colour(decoder_call& call, const prescan& scan,
                          std::vector<std::uint8_t>* alpha, decoded_image& layout) {
    if (scan.reading == decoder_reading::own_16_bit) {
        auto* samples = static_cast<std::uint8_t*>(call(true, 0));
        layout.colour_stride = 2 * static_cast<std::size_t>(call.channels);
        layout.colour_step = call.channels >= 3 ? 2 : 0;
        return samples;
    }
    const int channels = alpha || scan.reading == decoder_reading::rgba ? 4 : 3;
    auto* samples = static_cast<std::uint8_t*>(call(false, channels));
    layout.colour_stride = static_cast<std::size_t>(channels);
    layout.colour_step = 1;
    if (samples && alpha) {
        alpha->resize(call.pixel_count());
        for (std::size_t p = 0; p < call.pixel_count(); ++p) {
            (*alpha)[p] = samples[4 * p + 3];
        }
    }
    return samples;
}

} // namespace

std::optional<decoded_image> decode_once(std::span<const std::uint8_t> bytes, const prescan& scan,
                                         bool with_alpha, bool colour, pindrel_decoding& decoding) {
    if (bytes.size() > INT_MAX) {
        return std::nullopt;
    }
    decoder_call call{bytes, decoding};
    std::vector<std::uint8_t> alpha;
    decoded_image layout;
    // A 16-bit PNM has no alpha: every pixel is opaque.
    std::uint8_t* pixels =
        colour                                            ? load_colour(call, scan, with_alpha ? &alpha : nullptr, layout)
        : scan.reading == decoder_reading::own_16_bit    ? load_own_16_bit(call)
        : scan.reading == decoder_reading::rgba          ? load_rgba(call, with_alpha ? &alpha : nullptr)
        : with_alpha                                     ? load_grey_alpha(call, alpha)
                                                         : static_cast<std::uint8_t*>(call(false, 1));
    if (!pixels) {
        return std::nullopt;
    }
    return decoded_image{std::unique_ptr<std::uint8_t, decoded_image::release>(pixels), call.width,
                         call.height, std::move(alpha), layout.colour_stride, layout.colour_step};
}

std::vector<std::uint8_t> greys_of(const decoded_image& picture) {
    const rgb_pixels rgb = picture.rgb();
    if (rgb.empty()) {
        return {picture.grey().begin(), picture.grey().end()};
    }
    std::vector<std::uint8_t> greys(picture.pixel_count());
    for (std::size_t p = 0; p < greys.size(); ++p) {
        const std::uint8_t* px = rgb.bytes + p * rgb.stride;
        greys[p] = rgb.step == 2 ? grey_of_16_bit(px, rgb.stride / 2)
                   : static_cast<std::uint8_t>(luminance(px[0], px[rgb.step], px[2 * rgb.step]));
    }
    return greys;
}

} // namespace pindrel
