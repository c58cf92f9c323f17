// The versions of the decoder (stb_image.h) this front is verified against, and what differs
// between them that the front must know: which of the decoder's known faults (prescan.h) each
// version has. A fault is refused only for the versions that have it, since refusing what a
// decoder reads safely is a fault too. Most are fixed from 2.28 on, where the decoder refuses
// the input itself; the OS/2 BMP palette is read short by every version. One group per
// format, one row per version.
//
// What differs by version but needs nothing here, since every version's answer is safe and
// the rules of decode.cpp hold on each:
//  - JPEG: from 2.28, a marker it cannot read after the frame ends the decoding as a success,
//    with what it has decoded so far; before, as a failure. decode.cpp refuses such a picture
//    on every version.
//  - BMP: from 2.28, up to 1 KiB of other data may come between the header and the pixels.
//  - PNG: from 2.28, a data chunk over 1 GiB is refused, and the probe reads on to the
//    transparency chunk; from 2.29, deflate's end of stream is read otherwise.
//  - PNM: from 2.28, a size of 0 is refused. Every version keeps a 16-bit sample's bytes as the
//    file stores them, most significant first, and its reduction to 8 bits then takes the
//    least significant: decode/decode_once.cpp reads such files itself, on every version.
#pragma once

#include <array>
#include <string_view>

namespace pindrel {

struct decoder_version {
    std::string_view name;
    struct {
        bool huffman_overrun; // a table of more than 256 codes overruns its list of code sizes
        bool undefined_table; // a scan decodes with tables it never defined, left uninitialised
    } jpeg;
    struct {
        bool runs_past_end; // a count of 0 in run-length data, read past the end forever
    } hdr;
    struct {
        bool number_overflow; // a header number beyond an int overflows the decoder's int
    } pnm;
    struct {
        bool os2_palette_short; // an OS/2 1.x palette is read four entries short (bmp.cpp)
    } bmp;
};

inline constexpr std::array<decoder_version, 4> verified_decoders{{
    //  name    JPEG: overrun, undefined  HDR: runs on  PNM: overflow  BMP: OS/2 palette
    {"2.27", {true, true}, {true}, {true}, {true}},
    {"2.28", {false, false}, {false}, {false}, {true}},
    {"2.29", {false, false}, {false}, {false}, {true}},
    {"2.30", {false, false}, {false}, {false}, {true}},
}};

// A version's number, for ordering: "2.27" is 2027; what holds no number is 0.
constexpr unsigned version_number(std::string_view name) {
    unsigned major = 0;
    unsigned minor = 0;
    bool after_point = false;
    for (const char c : name) {
        if (c == '.') {
            after_point = true;
        } else if (c >= '0' && c <= '9') {
            unsigned& part = after_point ? minor : major;
            part = part * 10 + static_cast<unsigned>(c - '0');
        }
    }
    return major * 1000 + minor;
}

// The verified version named, or for another, the nearest: the oldest for an older one (its
// checks cover the most faults), the newest for a newer one.
constexpr const decoder_version& decoder_version_named(std::string_view name) {
    for (const auto& version : verified_decoders) {
        if (version.name == name) {
            return version;
        }
    }
    return version_number(name) < version_number(verified_decoders.front().name)
               ? verified_decoders.front()
               : verified_decoders.back();
}

// The version this build compiles, as its configuration read it from the header.
inline constexpr const decoder_version& compiled_decoder =
    decoder_version_named(PINDREL_STB_VERSION);

} // namespace pindrel
