/*
 * Words the outcome of a run: given a misuse, a conversion or a write error, it picks a format
 * from `text` and fills in the paths and numbers. message_for gives the main message and note_for
 * the advice or remark that goes with it; an empty string means there is nothing to tell. Nothing
 * is printed here, the strings go back to the caller. Refusals of a conversion pass through an
 * internal message_for, which calls itself when the tileset is what failed. The values of each
 * call must match their format's "%s" in number and order, which the compiler does not check.
 */
#include "run/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "run/header.h"

namespace pindrel {

namespace {

// A message with each "%s" in turn made one of `values`, as typed: as printf would, with no
// printf to pull into the WebAssembly module, which compiles all it holds.
std::string filled(std::string_view format, std::initializer_list<std::string_view> values) {
    // `format` shrinks from the front as each "%s" is used, so a value is never searched: a path
    // such as "a%s.png" comes out as typed. There must be a "%s" for each value, since the result
    // of find is not tested. The views may point at temporary strings, such as those of
    // std::to_string, because these live until the caller's whole expression ends.
    std::string message;
    for (const std::string_view value : values) {
        const auto at = format.find("%s");
        message.append(format.substr(0, at)).append(value);
        format.remove_prefix(at + 2);
    }
    return message.append(format);
}

} // namespace

std::string unable_to_decode(const std::string& path, bool handed_bytes) {
    return filled(handed_bytes ? text::not_an_image : text::unable_to_open, {path});
}

namespace {

// The reasons a file cannot be written, in words of their own rather than the system's, which
// differ between C libraries.
std::string_view reason_for(int error_number) {
    // EACCES and EPERM share one wording. An error number not listed, 0 included, reads as an
    // input/output error, so the message always has a reason between its brackets.
    switch (error_number) {
    case ENOENT:
        return "No such file or directory";
    case ENOTDIR:
        return "Not a directory";
    case EISDIR:
        return "Is a directory";
    case EACCES:
    case EPERM:
        return "Permission denied";
    case EROFS:
        return "Read-only file system";
    case ENOSPC:
        return "No space left on device";
    case ENAMETOOLONG:
        return "File name too long";
    case EFBIG:
        return "File too large";
    case ENXIO:
        return "No such device or address";
    case EPIPE:
        return "Broken pipe";
    default:
        return "Input/output error";
    }
}

} // namespace

std::string unable_to_write(const std::string& path, int error_number) {
    return filled(text::unable_to_write_file, {path, reason_for(error_number)});
}

namespace {

// The nearest sizes of whole units of `unit` pixels: "160 or 168", or "8" below the first.
std::string whole_sizes(std::int32_t size, std::int32_t unit) {
    // Integer division rounds down: 163 with unit 8 gives 160 below and 168 above, while 5 gives 0
    // below, so only "8" is offered. A size that is already whole would be offered itself and the
    // next, so callers ask only about sizes that failed.
    const std::int32_t below = size / unit * unit;
    const std::string above = std::to_string(below + unit);
    return below == 0 ? above : std::to_string(below) + " or " + above;
}

// "1 pixel is", "2 pixels are".
std::string pixels_are(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " pixel is" : " pixels are");
}

// Counts the pixels whose alpha is anything but 255, partly see-through ones included. With no
// alpha values, or all of them 255, there is no note. Whether the image carries rgb decides if the
// note speaks of colours or greys.
std::string see_through(const conversion& result) {
    const auto& alpha = result.alpha_seen;
    const auto count = static_cast<std::uint64_t>(
        std::count_if(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a != 255; }));
    if (count == 0) {
        return "";
    }
    return filled(result.image().rgb.empty() ? text::see_through_note
                                                 : text::see_through_colour_note,
                  {pixels_are(count)});
}

} // namespace

std::string note_for(const conversion& result) {
    const auto image = result.image();
    const auto width = std::to_string(image.width);
    const auto height = std::to_string(image.height);
    switch (result.what) {
    // Up to three notes can join here, each tested on its own. Every format ends with a newline,
    // so they need no separator.
    case conversion::outcome::converted: {
        std::string notes = see_through(result);
        if (result.undrawn > 0) {
            notes += filled(text::undrawn_note, {pixels_are(result.undrawn)});
        }
        // This rests on `proved` alone, not on the options: a conversion that made no search for
        // palettes has to have it set, or the note would appear. The first number is the count
        // found, the second the lower bound proved.
        if (!result.proved) {
            notes += filled(text::palettes_unproved_note,
                            {std::to_string(result.palettes.size()),
                             std::to_string(result.palettes_needed)});
        }
        return notes;
    }
    case conversion::outcome::width_not_multiple:
        return filled(text::size_note, {width, height, whole_sizes(image.width, 8), "wide"});
    case conversion::outcome::height_not_multiple:
        return filled(text::size_note, {width, height, whole_sizes(image.height, 8), "high"});
    // Sprites of 8x16 need units of 16, so a height of 24 gives "16 or 32". This format has "high"
    // in its own text and takes three values, where size_note takes four.
    case conversion::outcome::height_not_multiple_of_16:
        return filled(text::sprite_size_note, {width, height, whole_sizes(image.height, 16)});
    case conversion::outcome::too_many_colors:
    case conversion::outcome::too_many_opaque_colors: {
        // An image that --cgb can convert gets that advice alone, in place of the details of the
        // surplus grey.
        if (result.cgb_converts) {
            return text::cgb_converts_note;
        }
        // Four colours fit, so the fifth is the first too many; where color 0 is kept for
        // see-through pixels only three are left, and it is the fourth. `pixel` is an index into
        // the rows laid end to end: 1000 in an image 160 wide is column 40, row 6.
        const bool opaque = result.what == conversion::outcome::too_many_opaque_colors;
        const auto across = static_cast<std::size_t>(image.width);
        return filled(opaque ? text::opaque_greys_note : text::greys_note,
                      {std::to_string(result.colour_count), opaque ? "fourth" : "fifth",
                       std::to_string(result.pixel % across), std::to_string(result.pixel / across),
                       std::to_string(image.pixels[result.pixel])});
    }
    default:
        return "";
    }
}

std::string note_for(const problem& wrong) {
    // `detail` holds the word that followed the option, if there was one: "--output" and "my.c"
    // become the hint "--output=my.c". Without such a word there is nothing to suggest.
    if (wrong.what == misuse::needs_value && !wrong.detail.empty()) {
        return filled(text::value_note, {wrong.subject + "=" + wrong.detail});
    }
    return "";
}

// Shares its name with the check in header.h, which adds up the bytes; this overload only words
// the result. The limit it states is the constant that check compares with, so the two cannot
// drift apart.
std::string beyond_bank(std::uint64_t bytes, unsigned bank) {
    return filled(text::beyond_bank,
                  {std::to_string(bytes), std::to_string(bank_bytes), std::to_string(bank)});
}

// Both macros must expand to strings, not bare numbers, because filled takes string views.
std::string version_text() {
    return filled(text::version, {PINDREL_VERSION, PINDREL_STB_VERSION});
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new misuse that has no message yet. `subject` is mostly the option or name at fault, and
// `detail` a second value where the format has two.
std::string message_for(const problem& wrong) {
    switch (wrong.what) {
    case misuse::unknown_option:
        return filled(text::unknown_option, {wrong.subject});
    case misuse::takes_no_value:
        return filled(text::takes_no_value, {wrong.subject});
    case misuse::needs_value:
        return filled(text::needs_value, {wrong.subject});
    case misuse::not_a_tile_number:
        return filled(text::not_a_tile_number, {wrong.subject});
    case misuse::not_a_sprite_size:
        return filled(text::not_a_sprite_size, {wrong.subject});
    case misuse::first_tile_without_map:
        return text::first_tile_without_map;
    case misuse::map_with_tall_sprites:
        return text::map_with_tall_sprites;
    case misuse::no_image:
        return text::no_image;
    case misuse::not_an_identifier:
        return filled(text::not_an_identifier, {wrong.subject});
    case misuse::reserved_name:
        return filled(text::reserved_name, {wrong.subject});
    case misuse::option_as_name:
        return filled(text::option_as_name, {wrong.subject});
    case misuse::same_names:
        return filled(text::same_names, {wrong.subject});
    // The order is reversed here: `detail` holds the two options, which the format names first,
    // and `subject` the file they share.
    case misuse::same_files:
        return filled(text::same_files, {wrong.detail, wrong.subject});
    case misuse::output_is_image:
        return filled(text::output_is_image, {wrong.subject, wrong.detail});
    case misuse::output_is_tileset:
        return filled(text::output_is_tileset, {wrong.subject, wrong.detail});
    case misuse::output_is_palettes:
        return filled(text::output_is_palettes, {wrong.subject, wrong.detail});
    case misuse::not_a_colour:
        return filled(text::not_a_colour, {wrong.subject});
    case misuse::not_a_palette_base:
        return filled(text::not_a_palette_base, {wrong.subject});
    case misuse::header_macro_name:
        return filled(text::header_macro_name, {wrong.subject});
    case misuse::not_a_grey_list:
        return filled(text::not_a_grey_list, {wrong.subject});
    case misuse::too_many_greys:
        return filled(text::too_many_greys, {wrong.subject});
    case misuse::tileset_without_map:
        return text::tileset_without_map;
    case misuse::not_a_frame_size:
        return filled(text::not_a_frame_size, {wrong.subject});
    case misuse::not_a_pivot:
        return filled(text::not_a_pivot, {wrong.subject});
    // --flips also works with --cgb and --map, so the general text, which asks for --metasprites
    // alone, would mislead.
    case misuse::needs_metasprites:
        return wrong.subject == "--flips" ? text::flips_need
                                          : filled(text::needs_metasprites, {wrong.subject});
    case misuse::map_with_metasprites:
        return text::map_with_metasprites;
    case misuse::metasprites_header_name:
        return filled(text::metasprites_header_name, {wrong.subject});
    case misuse::too_many_arguments:
        return text::too_many_arguments;
    case misuse::option_after_image:
        return filled(text::option_after_image, {wrong.subject});
    case misuse::not_alone:
        return filled(text::not_alone, {wrong.subject});
    case misuse::not_a_bank:
        return filled(text::not_a_bank, {wrong.subject});
    case misuse::map_file_without_map:
        return text::map_file_without_map;
    case misuse::bank_header_name:
        return filled(text::bank_header_name, {wrong.subject});
    case misuse::cgb_with:
        return filled(text::cgb_with, {wrong.subject});
    case misuse::needs_cgb:
        return filled(text::needs_cgb, {wrong.subject});
    case misuse::names_clash:
        return filled(text::names_clash, {wrong.subject});
    case misuse::cgb_header_name:
        return filled(text::cgb_header_name, {wrong.subject});
    case misuse::none:
        break;
    }
    return "";
}

namespace {

// The members are references, so the strings must outlive the object. It is built in the argument
// list of a call, where even a temporary such as the "" passed for a tileset lasts until the call
// returns.
struct refused_paths {
    const std::string& image;
    const std::string& tileset;
    const std::string& palettes;
};
std::string message_for(const conversion& result, const refused_paths& paths, unsigned base,
                        bool handed_bytes);

// Every refusal of the decoding front is a file that cannot be opened as an image, but one: a
// system that will not let the decoder be boxed. Of bytes handed in, which nothing opened, those
// that are none at all are empty, and the rest not an image; only a file the caller could not
// read cannot be opened.
std::string refused(refusal reason, const std::string& path, bool handed_bytes) {
    // Tested first, since this refusal concerns the system and its text names no path.
    if (reason == refusal::no_sandbox) {
        return text::no_sandbox;
    }
    // Only handed bytes are called empty. An empty file given by path goes on to the line below
    // and is reported as one that cannot be opened.
    if (reason == refusal::empty && handed_bytes) {
        return filled(text::empty_image, {path});
    }
    return unable_to_decode(path, handed_bytes && reason != refusal::cannot_read);
}

std::string message_for(const conversion& result, const refused_paths& paths, unsigned base,
                        bool handed_bytes) {
    const std::string& path = paths.image;
    const std::string& tileset_path = paths.tileset;
    const std::string& palettes_path = paths.palettes;
    const auto image = result.image();
    // Worked out ahead of the switch because several cases share them. A refused image may have no
    // width, and the test keeps the remainder and the division from dividing by zero.
    const auto column =
        std::to_string(image.width > 0 ? result.pixel % static_cast<std::size_t>(image.width) : 0);
    const auto row =
        std::to_string(image.width > 0 ? result.pixel / static_cast<std::size_t>(image.width) : 0);
    switch (result.what) {
    case conversion::outcome::converted:
        break;
    case conversion::outcome::refused:
        return refused(result.reason, path, handed_bytes);
    case conversion::outcome::width_not_multiple:
        return text::width_not_multiple;
    case conversion::outcome::height_not_multiple:
        return text::height_not_multiple;
    case conversion::outcome::height_not_multiple_of_16:
        return text::height_not_multiple_of_16;
    case conversion::outcome::too_many_colors:
        return text::too_many_colors;
    case conversion::outcome::more_than_two_colors:
        return text::more_than_two_colors;
    case conversion::outcome::partly_see_through:
        return filled(text::partly_see_through,
                      {column, row, std::to_string(image.alpha[result.pixel])});
    case conversion::outcome::grey_not_listed:
        return filled(text::grey_not_listed, {std::to_string(image.pixels[result.pixel])});
    case conversion::outcome::too_many_opaque_colors:
        return text::too_many_opaque_colors;
    case conversion::outcome::more_than_one_opaque_color:
        return text::more_than_one_opaque_color;
    // The first tile number is worked back from the limit. One bank holds 256 less the first
    // number, so a limit of 128 means tiles from 128; two banks hold 512 less it, so 384 also
    // means 128. The first number is at most 255, so two banks hold at least 257 and the test
    // against 256 tells the cases apart.
    case conversion::outcome::too_many_tiles: {
        // With a second bank (the Game Boy Color), the numbers hold 256 more.
        const bool two_banks = result.tile_limit > 256;
        const auto first = std::to_string((two_banks ? 512 : 256) - result.tile_limit);
        // With a tileset the tiles are counted apart: first the tileset's own, then those the
        // image adds.
        if (result.tileset) {
            return filled(text::too_many_tiles_with_tileset,
                          {std::to_string(result.tileset_tiles),
                           std::to_string(result.distinct_tiles), first,
                           std::to_string(result.tile_limit)});
        }
        return filled(two_banks ? text::too_many_tiles_in_two_banks : text::too_many_tiles,
                      {std::to_string(result.distinct_tiles), first,
                       std::to_string(result.tile_limit)});
    }
    // A room of 4 means that a tile may use the whole palette; otherwise color 0 is set aside for
    // see-through pixels, and the text speaks of opaque colors. The pixel is the tile's top left
    // corner.
    case conversion::outcome::crowded_tile:
        return filled(result.palette_room == 4 ? text::crowded_tile : text::crowded_sprite_tile,
                      {column, row, std::to_string(result.colour_count)});
    // Two questions choose among four texts: whether the palettes start at 0, and whether the
    // count is proved or only a lower bound. From base 5, 8 - 5 leaves 3 palettes.
    case conversion::outcome::too_many_palettes: {
        const auto needed = std::to_string(result.palettes_needed);
        if (base == 0) {
            return filled(result.proved ? text::too_many_palettes
                                        : text::too_many_palettes_at_least,
                          {needed});
        }
        return filled(result.proved ? text::too_many_palettes_from_base
                                    : text::too_many_palettes_from_base_at_least,
                      {needed, std::to_string(base), std::to_string(8 - base)});
    }
    case conversion::outcome::palettes_unfound:
        if (base == 0) {
            return filled(text::palettes_unfound, {std::to_string(result.palettes_needed)});
        }
        // The room comes before the base here, the other way round from
        // too_many_palettes_from_base, because the sentence names them in that order.
        return filled(text::palettes_unfound_from_base,
                      {std::to_string(result.palettes_needed), std::to_string(8 - base),
                       std::to_string(base)});
    // With no refusal from the decoder, the file was read but does not hold palettes. Any other
    // reason is worded as for an image, with the palettes' path in its place.
    case conversion::outcome::palettes_refused:
        return result.palettes_reason == refusal::none
                   ? filled(text::not_palettes, {palettes_path})
                   : refused(result.palettes_reason, palettes_path, handed_bytes);
    case conversion::outcome::fits_no_palette:
        return filled(text::fits_no_palette, {column, row});
    case conversion::outcome::not_whole_frames:
        return filled(text::not_whole_frames,
                      {std::to_string(image.width), std::to_string(image.height),
                       std::to_string(result.frame_width), std::to_string(result.frame_height)});
    case conversion::outcome::too_many_sprite_tiles:
        return filled(text::too_many_sprite_tiles, {std::to_string(result.distinct_tiles)});
    case conversion::outcome::sprites_too_far_apart:
        return filled(text::sprites_too_far_apart, {std::to_string(result.frame)});
    // The tileset has a conversion of its own, so its message is made by this same function with
    // the tileset's path as the image. Its first words are cut, since in_the_tileset brings them:
    // "In the tileset t.png: Image width is not a multiple of 8." The inner message also supplies
    // the closing newline. The inner conversion must have failed, and its message must begin with
    // exactly these words: substr throws on a text shorter than them, such as the empty one of a
    // success.
    case conversion::outcome::tileset_refused: {
        const std::string own =
            message_for(*result.tileset, {tileset_path, "", palettes_path}, base, handed_bytes);
        constexpr std::string_view first_words = "(;^_^) Oopsie! ";
        return filled(text::in_the_tileset,
                      {tileset_path, std::string_view(own).substr(first_words.size())});
    }
    }
    return "";
}

} // namespace

// Takes from the request only what the wording needs. The paths are passed by reference to the
// request's own strings, which outlast the call.
std::string message_for(const conversion& result, const request& asked) {
    return message_for(result, {asked.image_path, asked.tileset_path, asked.given_palettes_path},
                       asked.options.palette_base, asked.handed_bytes);
}

} // namespace pindrel
