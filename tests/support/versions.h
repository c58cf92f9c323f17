// What the tests expect of each verified version of the decoder.
#pragma once

#include <array>

#include "prescan/decoder_version.h"

namespace support {

// A value for each verified version, in the order of verified_decoders.
template <class T> struct by_version {
    std::array<T, pindrel::verified_decoders.size()> values;

    by_version(T all) { values.fill(all); }
    by_version(T v2_27, T v2_28, T v2_29, T v2_30) : values{v2_27, v2_28, v2_29, v2_30} {}

    const T& compiled() const {
        return values[static_cast<std::size_t>(&pindrel::compiled_decoder -
                                               pindrel::verified_decoders.data())];
    }
};

// From 2.28 on, the decoder refuses by itself what earlier versions mishandle.
template <class T> by_version<T> until_2_28(T then, T later) {
    return {then, later, later, later};
}

} // namespace support
