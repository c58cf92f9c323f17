// Decoding to grey, and the two ways a decoder can return a picture the file does not hold.
//  - Inputs cut short. Several of the decoder's readers take the missing bytes after the end
//    of a truncated file as zeros and report success, with a picture the file does not hold.
//    So when the decoder has wanted bytes after the end, it decodes again with other bytes
//    there (stb_image.c gives it filler, then zeros), twice, with fillers whose every bit
//    differs: if the picture stays the same, those bytes were not pixels (a missing trailer,
//    end marker or checksum), and it converts as it is; if the picture changes, pixels are
//    missing, and it is refused. (One filler alone can mean what zeros mean: 0xA5 starts with
//    the end code of a GIF's 2-bit codes.)
//  - A reader that stops part way. From 2.28, the JPEG reader ends at a marker it cannot read
//    (one cut short, or damaged) with success and what it has decoded so far; earlier versions
//    fail there, and succeed only at the end-of-image marker, having just read it. A JPEG whose
//    reader has not just read that marker when it returns a picture is refused, as every
//    version's answer for such a file.
#include <algorithm>

#include "decode/decode_once.h"
#include "stb/decoder_memory.h"

namespace pindrel {

void decoded_image::release::operator()(std::uint8_t* pixels) const {
    pindrel_decoder_free_image(pixels);
}

namespace {

// Enough to change what any reader makes of the bytes it is missing, few enough that a
// reader that scans on to an end marker soon reaches the end.
constexpr unsigned long long max_filler = 4096;
constexpr std::uint8_t fillers[] = {0xA5, 0x5A};

// Tells decodings apart without keeping two pictures in the decoder's memory budget.
std::uint64_t fingerprint(const decoded_image& image) {
    std::uint64_t hash = 14695981039346656037u; // FNV-1a
    const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211u; };
    mix(static_cast<std::uint64_t>(image.width));
    mix(static_cast<std::uint64_t>(image.height));
    for (const std::uint8_t b : image.bytes()) {
        mix(b);
    }
    for (const std::uint8_t a : image.alpha()) {
        mix(a);
    }
    return hash;
}

// The decoder failed, or stopped part way: for memory, for bytes it did not find after the
// end, or on the bytes.
refusal failure(const pindrel_decoding& decoding) {
    return decoder_memory::refused() ? refusal::memory_budget
           : decoding.read_past_end  ? refusal::missing_pixels
                                     : refusal::not_an_image;
}

// Whether the JPEG reader ended on the end-of-image marker (fill bytes before it are 0xFF too).
bool at_end_of_image(std::span<const std::uint8_t> bytes, long long read_to) {
    return read_to >= 2 && bytes[static_cast<std::size_t>(read_to) - 2] == 0xFF &&
           bytes[static_cast<std::size_t>(read_to) - 1] == 0xD9;
}

// One decoding, refused when the JPEG reader stopped part way.
std::optional<decoded_image> decode_whole(std::span<const std::uint8_t> bytes, const prescan& scan,
                                          bool with_alpha, bool colour, pindrel_decoding& decoding) {
    auto image = decode_once(bytes, scan, with_alpha, colour, decoding);
    if (image && scan.format == image_format::jpeg && !at_end_of_image(bytes, decoding.read_to)) {
        image.reset();
    }
    return image;
}

// A picture whose every pixel is opaque keeps no alpha.
decoded_image opaque_made_plain(decoded_image image) {
    const auto& alpha = image.alpha_values;
    if (std::all_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a == 255; })) {
        image.alpha_values = {};
    }
    return image;
}

} // namespace

decode_result decode_grey(std::span<const std::uint8_t> bytes, const prescan& scan, bool colour) {
    const bool with_alpha = scan.may_have_alpha;
    pindrel_decoding zeros{0, 0, 0, 0};
    auto image = decode_whole(bytes, scan, with_alpha, colour, zeros);
    if (!image) {
        return {std::nullopt, failure(zeros)};
    }
    if (image->width <= 0 || image->height <= 0) {
        return {std::nullopt, refusal::no_pixels};
    }
    if (!zeros.read_past_end) {
        return {opaque_made_plain(std::move(*image)), refusal::none};
    }
    const std::uint64_t with_zeros = fingerprint(*image);
    for (const std::uint8_t filler_byte : fillers) {
        image.reset();
        pindrel_decoding filler{max_filler, filler_byte, 0, 0};
        image = decode_whole(bytes, scan, with_alpha, colour, filler);
        if (!image) {
            return {std::nullopt, failure(filler)};
        }
        if (fingerprint(*image) != with_zeros) {
            return {std::nullopt, refusal::missing_pixels};
        }
    }
    return {opaque_made_plain(std::move(*image)), refusal::none};
}

} // namespace pindrel
