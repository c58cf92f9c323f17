#include "decode/decode_once.h"

#include <climits>
#include <vector>

namespace pindrel {

namespace {

unsigned luminance(unsigned red, unsigned green, unsigned blue) {
    return (red * 77 + green * 150 + blue * 29) >> 8;
}

// A Game Boy Color colour of 8-bit channels: the top 5 bits of each (grey_image.h).
std::uint16_t gbc_colour(unsigned red, unsigned green, unsigned blue) {
    return static_cast<std::uint16_t>((red >> 3) | (green >> 3) << 5 | (blue >> 3) << 10);
}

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

// The readings other than grey (prescan.h), and colour, made grey here, with the decoder's own
// luminance rule; the alpha and the colours kept where asked for.
// Each Game Boy Color colour's first 8-bit colour, as the pixels come.
struct first_colours {
    std::vector<std::uint32_t>& first;
    void see(std::uint16_t colour, unsigned red, unsigned green, unsigned blue) {
        if (first[colour] == decoded_image::no_colour) {
            first[colour] = red << 16 | green << 8 | blue;
        }
    }
};

std::uint8_t* load_rgba(decoder_call& call, std::vector<std::uint8_t>* alpha,
                        std::unique_ptr<std::uint16_t[]>* colours,
                        std::vector<std::uint32_t>* firsts) {
    auto* rgba = static_cast<std::uint8_t*>(call(false, 4));
    if (!rgba) {
        return nullptr;
    }
    if (alpha) {
        alpha->resize(call.pixel_count());
    }
    if (colours) {
        colours->reset(new std::uint16_t[call.pixel_count()]);
        firsts->assign(std::size_t{1} << 15, decoded_image::no_colour);
    }
    first_colours seen{*firsts};
    // One pass: the grey of pixel p goes to byte p, which no later pixel reads.
    for (std::size_t p = 0; p < call.pixel_count(); ++p) {
        const std::uint8_t red = rgba[4 * p];
        const std::uint8_t green = rgba[4 * p + 1];
        const std::uint8_t blue = rgba[4 * p + 2];
        if (alpha) {
            (*alpha)[p] = rgba[4 * p + 3];
        }
        if (colours) {
            (*colours)[p] = gbc_colour(red, green, blue);
            seen.see((*colours)[p], red, green, blue);
        }
        rgba[p] = static_cast<std::uint8_t>(luminance(red, green, blue));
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
// samples as the file has them; their high bytes are what the decoder makes them at 8 bits.
std::uint8_t* load_own_16_bit(decoder_call& call, std::unique_ptr<std::uint16_t[]>* colours,
                              std::vector<std::uint32_t>* firsts) {
    auto* samples = static_cast<std::uint8_t*>(call(true, 0));
    if (!samples) {
        return nullptr;
    }
    // The samples are as the file stores them, most significant byte first (the decoder
    // does not put them in the machine's order), and their high bytes are the 8-bit values.
    const auto channels = static_cast<std::size_t>(call.channels);
    if (colours) {
        colours->reset(new std::uint16_t[call.pixel_count()]);
        firsts->assign(std::size_t{1} << 15, decoded_image::no_colour);
        first_colours seen{*firsts};
        for (std::size_t p = 0; p < call.pixel_count(); ++p) {
            const std::uint8_t* px = samples + 2 * channels * p;
            // The high byte of each sample, grey's three times over.
            const auto high = [px, channels](std::size_t c) {
                return unsigned{px[2 * (channels >= 3 ? c : 0)]};
            };
            (*colours)[p] = gbc_colour(high(0), high(1), high(2));
            seen.see((*colours)[p], high(0), high(1), high(2));
        }
    }
    for (std::size_t p = 0; p < call.pixel_count(); ++p) {
        const std::uint8_t* px = samples + 2 * channels * p;
        const auto sample = [px](std::size_t c) { return (px[2 * c] << 8) | px[2 * c + 1]; };
        samples[p] = static_cast<std::uint8_t>(
            (channels >= 3 ? luminance(sample(0), sample(1), sample(2)) : sample(0)) >> 8);
    }
    return samples; // the grey values fill the start of the buffer
}

} // namespace

std::optional<decoded_image> decode_once(std::span<const std::uint8_t> bytes, const prescan& scan,
                                         bool with_alpha, bool colour, pindrel_decoding& decoding) {
    if (bytes.size() > INT_MAX) {
        return std::nullopt;
    }
    decoder_call call{bytes, decoding};
    std::vector<std::uint8_t> alpha;
    std::unique_ptr<std::uint16_t[]> colours;
    std::vector<std::uint32_t> firsts;
    // A 16-bit PNM has no alpha: every pixel is opaque.
    std::uint8_t* pixels =
        scan.reading == decoder_reading::own_16_bit
            ? load_own_16_bit(call, colour ? &colours : nullptr, &firsts)
        : scan.reading == decoder_reading::rgba || colour
            ? load_rgba(call, with_alpha ? &alpha : nullptr, colour ? &colours : nullptr, &firsts)
        : with_alpha ? load_grey_alpha(call, alpha)
                     : static_cast<std::uint8_t*>(call(false, 1));
    if (!pixels) {
        return std::nullopt;
    }
    return decoded_image{std::unique_ptr<std::uint8_t, decoded_image::release>(pixels), call.width,
                         call.height, std::move(alpha), std::move(colours), std::move(firsts)};
}

} // namespace pindrel
