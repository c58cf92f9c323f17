/* The decoder's allocator: STBI_MALLOC, STBI_REALLOC and STBI_FREE, held to the box's memory
   budget (box_state.h). Shared by the C file that compiles the decoder and the C++ that
   implements them. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* pindrel_decoder_malloc(size_t size);
void* pindrel_decoder_realloc(void* block, size_t size);
void pindrel_decoder_free(void* block);

#ifdef __cplusplus
}
#endif
