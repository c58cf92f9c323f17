// The web page's second look at an image (web/): the grey picture the tool decodes, for the
// page to draw what the array holds and why an image is refused. The array, the messages and
// the statuses the page shows are the tool's own, from the tool's module; this module decodes
// exactly as the tool does, and hands over the picture. Built as a WebAssembly library whose
// functions the page calls; the page's worker keeps the box.
#include <cstdint>
#include <cstdlib>

#include "decode/load.h"

namespace {

// What the page reads, at these offsets: four 32-bit words, then the grey values' address.
struct picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t refusal = 0; // the decoding front's reason when there is no picture
    std::int32_t reserved = 0;
    const std::uint8_t* grey = nullptr;
    pindrel::decoded_image image;
};

} // namespace

// Room for the image's bytes, which the page writes there.
extern "C" __attribute__((export_name("pindrel_bytes"))) std::uint8_t*
pindrel_bytes(std::size_t size) {
    return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

// Decodes the bytes, then frees them. The picture is the page's until it frees it.
extern "C" __attribute__((export_name("pindrel_decode"))) picture*
pindrel_decode(std::uint8_t* bytes, std::size_t size) {
    auto* result = new picture;
    auto decoded = pindrel::load_image({bytes, size}, pindrel::without_process_guards);
    std::free(bytes);
    if (decoded.image) {
        result->image = std::move(*decoded.image);
        result->width = result->image.width;
        result->height = result->image.height;
        result->grey = result->image.grey().data();
    } else {
        result->refusal = static_cast<std::int32_t>(decoded.reason);
    }
    return result;
}

extern "C" __attribute__((export_name("pindrel_free"))) void pindrel_free(picture* result) {
    delete result;
}
