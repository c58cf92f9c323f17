/* The decoder as it is, for a decode-only baseline where no packaged library can be linked. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
