/*
 * Gives each refusal reason a short fixed text. The views point at string literals, so they stay
 * valid for the whole run and the caller owns nothing.
 */
#include "decode/refusal.h"

namespace pindrel {

std::string_view name_of(refusal reason) {
    // There is no default case, which lets a compiler warn when a new reason is added without a
    // name here.
    switch (reason) {
    case refusal::none:
        return "none";
    case refusal::cannot_read:
        return "cannot read";
    case refusal::empty:
        return "empty";
    case refusal::not_an_image:
        return "not an image";
    case refusal::claim_beyond_bytes:
        return "claim beyond the bytes";
    case refusal::jpeg_huffman_overrun:
        return "JPEG Huffman table overrun";
    case refusal::jpeg_undefined_table:
        return "JPEG undefined Huffman table";
    case refusal::hdr_runs_past_end:
        return "HDR runs past the end";
    case refusal::pnm_number_overflow:
        return "PNM number overflow";
    case refusal::bmp_unread_palette_entry:
        return "BMP palette entry the decoder does not read";
    case refusal::memory_budget:
        return "memory budget";
    case refusal::missing_pixels:
        return "missing pixels";
    case refusal::no_pixels:
        return "no pixels";
    case refusal::no_sandbox:
        return "no sandbox";
    }
    // Reached only by a value that matches no case, such as a number cast to the enum.
    return "?";
}

} // namespace pindrel
