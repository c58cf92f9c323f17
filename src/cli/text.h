// Every text the command line prints besides the array: the help text and the messages.
#pragma once

namespace pindrel::text {

// Fixed strings that the command line picks from by how a run ended. The help text has no newline
// at its end because print_info adds one, whereas each message carries its own. Only a message
// with a %s goes through `filled`; the rest are printed as they stand.
inline constexpr const char* help = "############     MORVASK     ############\n"
                                    "            ###############################\n"
                                    "\n"
                                    "Uses stb_image.h to decode an image to greyscale and then\n"
                                    "converts the pixel data into a 'GameBoy Developer Kit'-\n"
                                    "compatible format (4 colors, 2 bytes per pixel)\n"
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
                                    "\twidth:\tmultiple of 8 (8, 16, 32, 256...)\n"
                                    "\theight:\tmultiple of 8 (8, 16, 32, 256...)\n"
                                    "\tformat:\t8x8 px tiles, read left->right top->bottom\n"
                                    "Output:\n"
                                    "\tGDBK2020-compatible format (const unsigned char[])\n"
                                    "\tarray with hex pairs that form the 16 bytes of each 8x8\n"
                                    "\ttile. Each pair's bit tuples form a 4 color encoding.";

// printf format: the image path as typed.
inline constexpr const char* unable_to_open = "(;^_^) Oopsie! Unable to open file -> %s\n";
// The width is tested before the height, so a 20x20 image (20 & 7 is 4) gets this message alone.
inline constexpr const char* width_not_multiple =
    "(;^_^) Oopsie! Image width is not a multiple of 8.\n";
// Reached only when the width has passed: 16x20 ends here, 16x24 does not.
inline constexpr const char* height_not_multiple =
    "(;^_^) Oopsie! Image height is not a multiple of 8.\n";
// Colours are counted as distinct greys after decoding, so two colours that decode to the same
// grey count once; a fifth grey brings this message.
inline constexpr const char* too_many_colors = "(;^_^) Oopsie! The image has more than 4 colors.\n";
// Follows a failed flush or an error flag on the output. A broken pipe is the exception: it ends
// the run silently with exit_reader_gone.
inline constexpr const char* unable_to_write = "(;^_^) Oopsie! Unable to write the output.\n";
// Kept apart from unable_to_open because the system is at fault here and not the file; the other
// refusals of the decoder name the path.
inline constexpr const char* no_sandbox =
    "(;^_^) Oopsie! Unable to sandbox the image decoder on this system.\n";

} // namespace pindrel::text
