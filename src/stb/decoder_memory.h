/* The decoder's memory: its allocator (STBI_MALLOC, STBI_REALLOC and STBI_FREE in
   stb_image.c) holds it to a budget, and counts what it holds. This budget is, with the box's
   handlers (platform/box_state.h), the program's only process-wide state. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
#include <cstdint>

namespace pindrel::decoder_memory {

/* Memory the decoder may hold at once, in bytes; allocations beyond it fail. Unlimited until
   set. Setting it starts a new count of the peak and of refusals. */
void set_budget(std::uint64_t bytes);
std::uint64_t in_use();
/* The most the decoder has held at once since the budget was last set. */
std::uint64_t peak();
/* Whether an allocation was refused for the budget since it was last set. */
bool refused();

} // namespace pindrel::decoder_memory

extern "C" {
#endif

void* pindrel_decoder_malloc(size_t size);
void* pindrel_decoder_realloc(void* block, size_t size);
void pindrel_decoder_free(void* block);

#ifdef __cplusplus
}
#endif
