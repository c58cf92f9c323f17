// Every text the front ends print besides the arrays: the help text and the messages, and the
// message for each refusal and each misuse.
#pragma once

#include <cstdint>
#include <string>

#include "convert/convert.h"
#include "run/arguments.h"

namespace pindrel {

namespace text {

inline constexpr const char* help = "############     pindrel     ############\n"
                                    "            ###############################\n"
                                    "\n"
                                    "Uses stb_image.h to decode an image to greyscale and then\n"
                                    "converts the pixel data into a 'GameBoy Developer Kit'-\n"
                                    "compatible format (4 colors, 2 bits per pixel)\n"
                                    "\n"
                                    "USAGE:\n"
                                    "\t((  program_name  image_file  variable_name  ))\n"
                                    "\t[  pindrel flower.png flower_tiles  ]\n"
                                    "\t[  pindrel info  ]  or  [  pindrel help  ]\n"
                                    "\t[  pindrel flower.png flower_tiles >> my_file.c  ]\n"
                                    "\n"
                                    "Input image:\n"
                                    "\ttype:\tall supported by stb_image.h (only PNG tested)\n"
                                    "\t\t\t(JPEG PNG TGA BMP PSD GIF* HDR PIC PNM)\n"
                                    "\t\t\t(* of an animated GIF, the first frame)\n"
                                    "\twidth:\tmultiple of 8 (8, 16, 32, 256...)\n"
                                    "\theight:\tmultiple of 8 (8, 16, 32, 256...)\n"
                                    "\tformat:\t8x8 px tiles, read left->right top->bottom\n"
                                    "Output:\n"
                                    "\tGBDK-2020-compatible format (const unsigned char[])\n"
                                    "\tarray with hex pairs that form the 16 bytes of each 8x8\n"
                                    "\ttile. Each pair's bit tuples form a 4 color encoding.";

// The options, printed after the help text by every form of help.
inline constexpr const char* options =
    "Options, before the image (-- ends them):\n"
    "\t--map[=MAPNAME]\teach distinct tile once, then the array MAPNAME\n"
    "\t\t\t(NAME with _tiles made _map, or NAME_map):\n"
    "\t\t\tthe tile number of each 8x8 cell\n"
    "\t--first-tile=N\twith --map: tile numbers from N (0 to 255)\n"
    "\t--sprites=8x16\ttiles in the order 8x16 sprites draw them\n"
    "\t--1bpp\t\t1 bit per pixel, 8 bytes a tile: at most 2 colors\n"
    "\t--transparent[=#RRGGBB]\n"
    "\t\t\tpixels of alpha 0 (and of the color given) are\n"
    "\t\t\tcolor 0; the opaque ones colors 1 to 3, brightest\n"
    "\t\t\tfirst\n"
    "\t--greys=G0,G1..\tcolor n is grey Gn (from color 1 with\n"
    "\t\t\t--transparent); every grey must be listed\n"
    "\t--tileset=IMAGE\twith --map: IMAGE's distinct tiles numbered first,\n"
    "\t\t\tthe array holds only the image's new tiles\n"
    "\t--metasprites=WxH\ta sprite sheet of frames W x H pixels: each\n"
    "\t\t\tdistinct tile once (none all color 0), then for\n"
    "\t\t\teach frame k BASE_metasprite<k>, its sprites as\n"
    "\t\t\tmetasprite items, and BASE_metasprites of all the\n"
    "\t\t\tframes (BASE: NAME without a final _tiles)\n"
    "\t--pivot=X,Y\twith --metasprites: the frame's point that the\n"
    "\t\t\tsprite's position names (the centre by default)\n"
    "\t--flips\t\twith --metasprites (or --cgb --map): a tile that\n"
    "\t\t\tmirrors one before it is that tile, flipped\n"
    "\t--cgb\t\tthe Game Boy Color: each tile (each 8x16 pair) of\n"
    "\t\t\tat most 4 colors through one of at most 8 palettes,\n"
    "\t\t\tthe fewest there can be; then BASE_palettes and\n"
    "\t\t\tBASE_attributes (with --map, MAPNAME_attributes:\n"
    "\t\t\tpalette, bank 0x08, flips); a map's tiles past 255\n"
    "\t\t\tin a second bank\n"
    "\t--palettes=FILE\twith --cgb: palettes to use first, each as given\n"
    "\t\t\t(as --palettes-file writes them, or an image,\n"
    "\t\t\ta palette a row of 4 pixels); new ones after\n"
    "\t--palette-base=N\twith --cgb: the palettes numbered from N (0 to 7)\n"
    "\t--output=FILE\tthe C source to FILE, not standard output: written\n"
    "\t\t\twhole, only when the image converts (a device or\n"
    "\t\t\ta FIFO is written into)\n"
    "\t--header=FILE\ta header too: each array's extern declaration\n"
    "\t\t\twith its size, and #defines of NAME_COUNT (tiles)\n"
    "\t\t\tand, with a map, NAME_START (where the tiles go),\n"
    "\t\t\tMAPNAME_WIDTH, MAPNAME_HEIGHT, MAPNAME_FIRST_TILE;\n"
    "\t\t\twith --metasprites, BASE_METASPRITES_COUNT (frames),\n"
    "\t\t\tBASE_FRAME_WIDTH, BASE_FRAME_HEIGHT, BASE_PIVOT_X,\n"
    "\t\t\tBASE_PIVOT_Y and BASE_TILE_HEIGHT (8 or 16)\n"
    "\t--bank=N\tthe source in bank N of a GBDK cartridge (1 to\n"
    "\t\t\t255; 255: GBDK's bank packer chooses), with\n"
    "\t\t\tBANKREF(NAME); BANKREF_EXTERN(NAME) in the header\n"
    "\t--tiles-file=FILE\tthe tile bytes to FILE, raw\n"
    "\t--map-file=FILE\twith --map: the map's bytes to FILE, raw; with\n"
    "\t\t\tonly raw files, nothing on standard output\n"
    "\t--rom=FILE\ta Game Boy ROM that shows the conversion: a scene\n"
    "\t\t\tscrolled by the d-pad, tiles in a grid, a sheet's\n"
    "\t\t\tframes animated (A and B step them); colour on a\n"
    "\t\t\tGame Boy Color\n"
    "\t--attributes-file=FILE, --palettes-file=FILE\n"
    "\t\t\twith --cgb: the attributes' bytes, the palettes'\n"
    "\t\t\tcolors (2 bytes each, little-endian), raw\n"
    "\t--version\tthe version, and the decoder's\n"
    "\t--help, -h\tthis text and these options\n";

// --version: the tool's version, then the decoder's.
inline constexpr const char* version = "pindrel %s (stb_image %s)\n";

// Formats: "%s" is what the message names, as typed; each "%s" in turn.
inline constexpr const char* unable_to_open = "(;^_^) Oopsie! Unable to open file -> %s\n";
// Of an image handed in as bytes, named by its file's name: nothing was opened.
inline constexpr const char* not_an_image =
    "(;^_^) Oopsie! Not an image pindrel can decode -> %s\n";
inline constexpr const char* empty_image = "(;^_^) Oopsie! An empty file -> %s\n";
inline constexpr const char* width_not_multiple =
    "(;^_^) Oopsie! Image width is not a multiple of 8.\n";
inline constexpr const char* height_not_multiple =
    "(;^_^) Oopsie! Image height is not a multiple of 8.\n";
inline constexpr const char* too_many_colors = "(;^_^) Oopsie! The image has more than 4 colors.\n";
inline constexpr const char* unable_to_write = "(;^_^) Oopsie! Unable to write the output.\n";
// A file's path, as typed, and the system's reason.
inline constexpr const char* unable_to_write_file =
    "(;^_^) Oopsie! Unable to write the output: %s (%s).\n";
inline constexpr const char* no_sandbox =
    "(;^_^) Oopsie! Unable to sandbox the image decoder on this system.\n";
inline constexpr const char* height_not_multiple_of_16 =
    "(;^_^) Oopsie! Image height is not a multiple of 16 for 8x16 sprites.\n";
inline constexpr const char* more_than_two_colors =
    "(;^_^) Oopsie! The image has more than 2 colors for 1 bit per pixel.\n";
// The count of distinct tiles, the first tile number, and how many the numbers hold.
inline constexpr const char* too_many_tiles =
    "(;^_^) Oopsie! The image has %s distinct tiles; tile numbers %s to 255 hold %s.\n";

// The options the command line cannot take: exit status 2.
inline constexpr const char* unknown_option = "(;^_^) Oopsie! Unknown option %s.\n";
inline constexpr const char* takes_no_value = "(;^_^) Oopsie! The option %s takes no value.\n";
inline constexpr const char* needs_value = "(;^_^) Oopsie! The option %s needs a value.\n";
inline constexpr const char* not_a_tile_number =
    "(;^_^) Oopsie! The option %s takes a tile number from 0 to 255.\n";
inline constexpr const char* not_a_sprite_size = "(;^_^) Oopsie! The option %s takes 8x16 only.\n";
inline constexpr const char* first_tile_without_map =
    "(;^_^) Oopsie! The option --first-tile needs --map.\n";
inline constexpr const char* map_with_tall_sprites =
    "(;^_^) Oopsie! The options --map and --sprites=8x16 do not go together.\n";
inline constexpr const char* no_image = "(;^_^) Oopsie! The options need an image after them.\n";
inline constexpr const char* not_an_identifier =
    "(;^_^) Oopsie! The name \"%s\" is not a C identifier (a letter or _, then letters, digits "
    "or _).\n";
inline constexpr const char* reserved_name = "(;^_^) Oopsie! The name \"%s\" is reserved in C.\n";
inline constexpr const char* option_as_name =
    "(;^_^) Oopsie! The name \"%s\" is an option: options go before the image.\n";
inline constexpr const char* same_names =
    "(;^_^) Oopsie! The array and its map are both named \"%s\".\n";
// The two options, then the file.
inline constexpr const char* same_files =
    "(;^_^) Oopsie! The options %s name the same file, %s.\n";
// The option and its file as typed, then the image's (or the tileset's) path.
inline constexpr const char* output_is_image =
    "(;^_^) Oopsie! The option %s names the image it converts, %s: an output never replaces "
    "an input.\n";
inline constexpr const char* output_is_tileset =
    "(;^_^) Oopsie! The option %s names the tileset, %s: an output never replaces an input.\n";
inline constexpr const char* output_is_palettes =
    "(;^_^) Oopsie! The option %s names the palettes given, %s: an output never replaces an "
    "input.\n";
inline constexpr const char* not_a_colour =
    "(;^_^) Oopsie! The option %s takes a color, #RRGGBB (or no value: alpha 0).\n";
inline constexpr const char* not_a_palette_base =
    "(;^_^) Oopsie! The option %s takes a palette from 0 to 7.\n";
inline constexpr const char* header_macro_name =
    "(;^_^) Oopsie! The name \"%s\" is one the header defines as a macro.\n";
inline constexpr const char* not_a_grey_list =
    "(;^_^) Oopsie! The option %s takes distinct greys from 0 to 255, separated by commas.\n";
inline constexpr const char* too_many_greys =
    "(;^_^) Oopsie! The option %s lists more greys than the colors hold (4, or 2 with --1bpp; "
    "one fewer with --transparent).\n";
inline constexpr const char* tileset_without_map =
    "(;^_^) Oopsie! The option --tileset needs --map.\n";
inline constexpr const char* not_a_frame_size =
    "(;^_^) Oopsie! The option %s takes a frame's width and height in pixels, WxH, each a "
    "multiple of 8 (the height of 16 with --sprites=8x16).\n";
inline constexpr const char* not_a_pivot =
    "(;^_^) Oopsie! The option %s takes a point of the frame, X,Y, in pixels from its top "
    "left.\n";
inline constexpr const char* needs_metasprites =
    "(;^_^) Oopsie! The option %s needs --metasprites.\n";
inline constexpr const char* flips_need =
    "(;^_^) Oopsie! The option --flips needs --metasprites, or --cgb with --map.\n";
inline constexpr const char* map_with_metasprites =
    "(;^_^) Oopsie! The options --map and --metasprites do not go together.\n";
inline constexpr const char* metasprites_header_name =
    "(;^_^) Oopsie! The name \"%s\" is one that <gb/metasprites.h> declares, which a sprite "
    "sheet's C includes.\n";
inline constexpr const char* too_many_arguments =
    "(;^_^) Oopsie! Too many arguments: the options, then an image and at most one name "
    "(pindrel --help lists them).\n";
inline constexpr const char* option_after_image =
    "(;^_^) Oopsie! The option %s comes after the image: options go before the image.\n";
inline constexpr const char* not_alone = "(;^_^) Oopsie! The option %s goes alone.\n";
inline constexpr const char* not_a_bank =
    "(;^_^) Oopsie! The option %s takes a bank from 1 to 255 (255: the one GBDK's bank packer "
    "chooses).\n";
inline constexpr const char* names_clash =
    "(;^_^) Oopsie! Two of the arrays would be named \"%s\".\n";
inline constexpr const char* cgb_with =
    "(;^_^) Oopsie! The options --cgb and %s do not go together.\n";
inline constexpr const char* needs_cgb = "(;^_^) Oopsie! The option %s needs --cgb.\n";
inline constexpr const char* cgb_header_name =
    "(;^_^) Oopsie! The name \"%s\" is one that <gb/cgb.h> declares, which a Game Boy Color "
    "source includes.\n";
inline constexpr const char* map_file_without_map =
    "(;^_^) Oopsie! The option --map-file needs --map.\n";
inline constexpr const char* bank_header_name =
    "(;^_^) Oopsie! The name \"%s\" is one that <gb/gb.h> declares, which a banked source "
    "includes.\n";
// A sheet's size, then a frame's.
inline constexpr const char* not_whole_frames =
    "(;^_^) Oopsie! The image of %sx%s pixels is not a whole number of %sx%s frames.\n";
inline constexpr const char* too_many_sprite_tiles =
    "(;^_^) Oopsie! The sheet's sprites need %s distinct tiles; sprite tiles number 256.\n";
inline constexpr const char* sprites_too_far_apart =
    "(;^_^) Oopsie! The sprites of frame %s lie too far apart for a metasprite (offsets from "
    "-127 to 127).\n";

// With --bank: the bytes of the source's arrays, the bytes a bank holds, and the bank.
inline constexpr const char* beyond_bank =
    "(;^_^) Oopsie! The arrays take %s bytes; a bank holds %s (--bank=%s).\n";

// Told beside a conversion, which succeeds all the same: how many pixels are see-through where
// --transparent was not asked for, in greys or, with --cgb, in colour.
inline constexpr const char* see_through_note =
    "(;^_^) Note: %s see-through (alpha below 255), converted as the greys they hide; "
    "--transparent makes them color 0.\n";
inline constexpr const char* see_through_colour_note =
    "(;^_^) Note: %s see-through (alpha below 255), converted as the colors they hide; "
    "--transparent makes them color 0.\n";

// The palettes the search found, and the fewest it proved there can be, where its steps ran
// out before it proved the count it found.
inline constexpr const char* palettes_unproved_note =
    "(;^_^) Note: %s palettes, the fewest the search found within its steps; it proved that at "
    "least %s are needed.\n";
// Sprites of the Game Boy Color: how many pixels of colour 0, which a sprite does not draw.
inline constexpr const char* undrawn_note =
    "(;^_^) Note: %s color 0, which a sprite does not draw; --transparent makes pixels of alpha "
    "0 see-through, --transparent=#RRGGBB those of a key color.\n";

// Told after a refusal's message, what to do about it. The image's greys, which of them is the
// first too many (the fifth, or the fourth opaque one), where it first appears and its value.
inline constexpr const char* greys_note =
    "(;^_^) Note: the image holds %s greys; the %s first appears at %s,%s (grey %s).\n";
inline constexpr const char* opaque_greys_note =
    "(;^_^) Note: the image holds %s opaque greys; the %s first appears at %s,%s (grey %s).\n";
inline constexpr const char* cgb_converts_note =
    "(;^_^) Note: it fits the Game Boy Color: --cgb converts it.\n";
// The image's size, then the nearest sizes of whole tiles (or 8x16 sprites), then "wide" or
// "high".
inline constexpr const char* size_note =
    "(;^_^) Note: the image is %sx%s pixels: %s %s would be whole tiles.\n";
inline constexpr const char* sprite_size_note =
    "(;^_^) Note: the image is %sx%s pixels: %s high would be whole 8x16 sprites.\n";
// An option that needs a value, given it as the next word: the option as it is written.
inline constexpr const char* value_note = "(;^_^) Note: a value goes after =, as in %s.\n";

// The Game Boy Color's refusals. A tile (or 8x16 sprite) by its top left pixel, and how many
// colours it holds; how many palettes the image needs.
inline constexpr const char* crowded_tile =
    "(;^_^) Oopsie! The tile at %s,%s has %s colors; a Game Boy Color palette holds 4.\n";
inline constexpr const char* crowded_sprite_tile =
    "(;^_^) Oopsie! The tile at %s,%s has %s opaque colors; a Game Boy Color palette holds 3 "
    "besides see-through color 0.\n";
inline constexpr const char* too_many_palettes =
    "(;^_^) Oopsie! The image needs %s palettes; a Game Boy Color has 8.\n";
inline constexpr const char* too_many_palettes_at_least =
    "(;^_^) Oopsie! The image needs at least %s palettes; a Game Boy Color has 8.\n";
inline constexpr const char* palettes_unfound =
    "(;^_^) Oopsie! The search for the fewest palettes ran out of time: the image needs at least "
    "%s of a Game Boy Color's 8, and no grouping into 8 was found.\n";
// From a palette base: the palettes needed, the base, and the palettes from it.
inline constexpr const char* too_many_palettes_from_base =
    "(;^_^) Oopsie! The image needs %s palettes; from palette %s, a Game Boy Color has %s.\n";
inline constexpr const char* too_many_palettes_from_base_at_least =
    "(;^_^) Oopsie! The image needs at least %s palettes; from palette %s, a Game Boy Color has "
    "%s.\n";
inline constexpr const char* palettes_unfound_from_base =
    "(;^_^) Oopsie! The search for the fewest palettes ran out of time: the image needs at least "
    "%s of the %s from palette %s, and no grouping into them was found.\n";
// The palettes given (--palettes): their path.
inline constexpr const char* not_palettes =
    "(;^_^) Oopsie! The palettes %s are neither an image of 4 pixels a row (a palette a row, at "
    "most 8 rows) nor palettes as --palettes-file writes them.\n";
// A tile by its top left pixel.
inline constexpr const char* fits_no_palette =
    "(;^_^) Oopsie! The tile at %s,%s fits none of the palettes given, and there is no room for "
    "another.\n";
// The count of distinct tiles, the first tile number, and how many the numbers hold.
inline constexpr const char* too_many_tiles_in_two_banks =
    "(;^_^) Oopsie! The image has %s distinct tiles; tile numbers %s to 255 and a second bank's "
    "256 hold %s.\n";

// Refusals that the options bring: the pixel (at column, row) and its alpha; a grey.
inline constexpr const char* partly_see_through =
    "(;^_^) Oopsie! The pixel at %s,%s is partly see-through (alpha %s): --transparent takes "
    "alpha 0 or 255.\n";
inline constexpr const char* grey_not_listed =
    "(;^_^) Oopsie! The image holds grey %s, which --greys does not list.\n";
inline constexpr const char* too_many_opaque_colors =
    "(;^_^) Oopsie! The image has more than 3 opaque colors (color 0 is see-through).\n";
inline constexpr const char* more_than_one_opaque_color =
    "(;^_^) Oopsie! The image has more than 1 opaque color for 1 bit per pixel (color 0 is "
    "see-through).\n";
// A refusal of the tileset: its path, then its own message, after the first words.
inline constexpr const char* in_the_tileset = "(;^_^) Oopsie! In the tileset %s: %s";
// The tileset's distinct tiles, the image's new ones, the first tile number, and how many the
// numbers hold.
inline constexpr const char* too_many_tiles_with_tileset =
    "(;^_^) Oopsie! The tileset has %s distinct tiles and the image %s more; tile numbers %s to "
    "255 hold %s.\n";

} // namespace text

// The message of a misuse.
std::string message_for(const problem& wrong);

// The message of a conversion of what `asked` names that failed.
std::string message_for(const conversion& result, const request& asked);

// The message for an image that cannot be decoded, at `path` as typed ("-" for standard input):
// one that cannot be opened, or where it was handed in, one that is not an image.
std::string unable_to_decode(const std::string& path, bool handed_bytes);

// The message for a file that cannot be written, at `path` as typed, for the reason errno's
// `error_number` names: the same words on every system.
std::string unable_to_write(const std::string& path, int error_number);

// What a conversion tells beside its arrays, or after its refusal's message, on standard error:
// empty, or one line that begins "(;^_^) Note:". Beside the arrays, a note of the see-through
// pixels where the options do not make them colour 0; after a refusal, what would mend it.
std::string note_for(const conversion& result);

// What a misuse tells after its message: empty, or one such line.
std::string note_for(const problem& wrong);

// The message of a source whose arrays a bank cannot hold: `bytes` of them in bank `bank`.
std::string beyond_bank(std::uint64_t bytes, unsigned bank);

// What --version prints.
std::string version_text();

} // namespace pindrel
