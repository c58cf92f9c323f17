// The web page's second look at an image (web/): the grey picture the tool decodes and the
// tile bytes it writes, for the page to draw what the array holds and why an image is refused.
// The array text, the messages and the statuses the page shows are the tool's own, from the
// tool's module; this module decodes and encodes exactly as the tool does, with the same code,
// and hands over the picture and the bytes. Built as a WebAssembly library whose functions the
// page calls; the page's worker keeps the box.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "decode/input.h"
#include "decode/load.h"
#include "encode/encode.h"

namespace {

// What the page reads, at these offsets: four 32-bit words, then the addresses of the grey
// values and of the tile bytes.
struct picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t refusal = 0;    // the decoding front's reason when there is no picture
    std::uint32_t tile_size = 0; // how many tile bytes; none when the picture does not convert
    const std::uint8_t* grey = nullptr;
    const std::uint8_t* tiles = nullptr;
    pindrel::decoded_image image;
    std::vector<std::uint8_t> tile_bytes;
};

// The tile bytes the tool writes for the picture, as it makes them, band by band; none when
// the tool refuses the picture for its size or its greys.
std::vector<std::uint8_t> tiles_of(const pindrel::grey_image& image) {
    std::vector<std::uint8_t> tiles;
    if (image.width % 8 != 0 || image.height % 8 != 0) {
        return tiles;
    }
    const auto levels = pindrel::find_grey_levels(image.pixels);
    if (!levels) {
        return tiles;
    }
    tiles.reserve(image.pixels.size() / 4);
    pindrel::pack_in_bands(image, *levels, [&tiles](std::span<const std::uint8_t> band) {
        tiles.insert(tiles.end(), band.begin(), band.end());
    });
    return tiles;
}

} // namespace

// Room for the image's bytes, or a file's name, which the page writes there.
extern "C" __attribute__((export_name("pindrel_bytes"))) std::uint8_t*
pindrel_bytes(std::size_t size) {
    return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

// Decodes the bytes, then frees them: no more than the tool reads. The picture is the page's
// until it frees it.
extern "C" __attribute__((export_name("pindrel_decode"))) picture*
pindrel_decode(std::uint8_t* bytes, std::size_t size) {
    auto* result = new picture;
    auto decoded = size > pindrel::max_input_size
                       ? pindrel::decode_result{std::nullopt, pindrel::refusal::cannot_read}
                       : pindrel::load_image({bytes, size}, pindrel::without_process_guards);
    std::free(bytes);
    if (decoded.image) {
        result->image = std::move(*decoded.image);
        result->width = result->image.width;
        result->height = result->image.height;
        result->grey = result->image.grey().data();
        result->tile_bytes = tiles_of({result->width, result->height, result->image.grey()});
        result->tile_size = static_cast<std::uint32_t>(result->tile_bytes.size());
        result->tiles = result->tile_bytes.data();
    } else {
        result->refusal = static_cast<std::int32_t>(decoded.reason);
    }
    return result;
}

extern "C" __attribute__((export_name("pindrel_free"))) void pindrel_free(picture* result) {
    delete result;
}

// The array name the command line gives an image of this file name (UTF-8, `size` bytes, which
// it frees), NUL-terminated, until the next call.
extern "C" __attribute__((export_name("pindrel_default_name"))) const char*
pindrel_default_name(char* file_name, std::size_t size) {
    static std::string name;
    name = pindrel::default_array_name(std::string(file_name, size));
    std::free(file_name);
    return name.c_str();
}
