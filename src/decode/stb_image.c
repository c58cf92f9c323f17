/* The image decoder, compiled here from the installed header, with two things of ours: its
   allocator, held to the decoder's memory budget (decoder_memory.h), and a way to decode from
   memory that also tells when the decoder wants bytes after the end (decoder_glue.h). It
   decodes exactly as the packaged library. */
#include "decode/decoder_glue.h"
#include "decode/decoder_memory.h"

#define STBI_MALLOC(size) pindrel_decoder_malloc(size)
#define STBI_REALLOC(block, size) pindrel_decoder_realloc(block, size)
#define STBI_FREE(block) pindrel_decoder_free(block)
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <string.h>

/* The decoder reads from memory: the whole input is its first buffer, so that its rewinds
   after testing a format go back to the very first byte whatever the test read. Where it
   reads from memory it would take the missing bytes after the end as zeros; here it asks its
   callbacks for them instead. A refill of its own buffer gets one byte at a time, which keeps
   its reading of the end exactly as from memory; a block it needs whole gets nothing, and
   fails as from memory. Given filler after the end, it reads other values there, but still
   finds the end where the input ends: readers that stop at the end stop at the same place. */
typedef struct {
    pindrel_beyond_end* beyond;
    const stbi_uc* refill_buffer;
} beyond_reader;

static int read_beyond(void* user, char* data, int size) {
    beyond_reader* reader = (beyond_reader*) user;
    pindrel_beyond_end* beyond = reader->beyond;
    const int refill = (const stbi_uc*) data == reader->refill_buffer;
    int given = 0;
    if (size <= 0) {
        return 0;
    }
    if (beyond->filler > 0) {
        given = beyond->filler < (unsigned long long) size ? (int) beyond->filler : size;
        memset(data, PINDREL_FILLER_BYTE, (size_t) given);
        beyond->filler -= (unsigned long long) given;
        return given;
    }
    beyond->read_past_end = 1;
    if (refill) {
        data[0] = 0;
        return 1;
    }
    return 0;
}

static void skip_beyond(void* user, int count) {
    pindrel_beyond_end* beyond = ((beyond_reader*) user)->beyond;
    unsigned long long skipped = count > 0 ? (unsigned long long) count : 0;
    beyond->filler -= skipped < beyond->filler ? skipped : beyond->filler;
}

static int eof_beyond(void* user) {
    (void) user;
    return 1;
}

void* pindrel_decode_from_memory(const unsigned char* bytes, int size, int sixteen_bit,
                                 int channels, pindrel_beyond_end* beyond, int* width,
                                 int* height, int* channels_in_file) {
    static const stbi_io_callbacks callbacks = {read_beyond, skip_beyond, eof_beyond};
    stbi__context context;
    beyond_reader reader;
    stbi__start_mem(&context, bytes, size);
    context.io = callbacks;
    context.io_user_data = &reader;
    context.read_from_callbacks = 1;
    context.buflen = (int) sizeof context.buffer_start;
    reader.beyond = beyond;
    reader.refill_buffer = context.buffer_start;
    if (sixteen_bit) {
        return stbi__load_and_postprocess_16bit(&context, width, height, channels_in_file,
                                                channels);
    }
    return stbi__load_and_postprocess_8bit(&context, width, height, channels_in_file, channels);
}

int pindrel_decoder_format(const unsigned char* bytes, int size) {
    /* The tests of stbi__load_main, in its order. */
    int (*const tests[])(stbi__context*) = {stbi__png_test, stbi__bmp_test, stbi__gif_test,
                                           stbi__psd_test, stbi__pic_test, stbi__jpeg_test,
                                           stbi__pnm_test, stbi__hdr_test, stbi__tga_test};
    stbi__context context;
    int i;
    stbi__start_mem(&context, bytes, size);
    for (i = 0; i < (int) (sizeof tests / sizeof tests[0]); ++i) {
        if (tests[i](&context)) {
            return i + 1;
        }
    }
    return 0;
}

void pindrel_decoder_free_image(void* pixels) {
    stbi_image_free(pixels);
}
