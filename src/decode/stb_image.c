/* The image decoder, compiled here from the installed header so that it allocates through the
   box's budget. Only the allocator is replaced: it decodes exactly as the packaged library. */
#include "decode/decoder_allocator.h"

#define STBI_MALLOC(size) pindrel_decoder_malloc(size)
#define STBI_REALLOC(block, size) pindrel_decoder_realloc(block, size)
#define STBI_FREE(block) pindrel_decoder_free(block)
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
