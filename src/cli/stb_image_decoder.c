/* The image decoder compiled from the installed header, for builds that instrument it
   (sanitizers, fuzzing): the packaged library is not instrumented. No options are set, so it
   decodes exactly as the packaged library does. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
