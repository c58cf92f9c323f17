/*
 * Tries the formats in a fixed order and lets the first whose test accepts the bytes fill in the
 * prescan. When none accepts, the caller gets a prescan with its defaults.
 */
#include "prescan/prescan.h"

#include "prescan/each_format.h"

namespace pindrel {

namespace {

struct format_reader {
    image_format format;
    bool (*test)(byte_cursor);
    void (*read)(byte_cursor, const decoder_version&, prescan&);
};

#define PINDREL_FORMAT_READER(name) {image_format::name, is_##name, prescan_##name},
constexpr format_reader readers[] = {PINDREL_FORMATS(PINDREL_FORMAT_READER)};
#undef PINDREL_FORMAT_READER

} // namespace

// stbi__load_main: each format's test in turn, each from the first byte.
prescan prescan_input(std::span<const std::uint8_t> bytes, const decoder_version& decoder) {
    // Tests and readers take the cursor by value, so what one reads never moves this one: each
    // begins again at byte 0.
    const byte_cursor start(bytes);
    prescan found;
    for (const auto& reader : readers) {
        if (reader.test(start)) {
            found.format = reader.format;
            found.may_have_alpha = reader.format != image_format::jpeg &&
                                   reader.format != image_format::pnm &&
                                   reader.format != image_format::hdr;
            reader.read(start, decoder, found);
            break;
        }
    }
    return found;
}

} // namespace pindrel
