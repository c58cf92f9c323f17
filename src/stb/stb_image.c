/* The image decoder, compiled here from the installed header, with two things of ours: its
   allocator, held to the decoder's memory budget (decoder_memory.h), and a way to decode from
   memory that also tells when the decoder wants bytes after the end (decoder_glue.h). It
   decodes exactly as the packaged library. */
#include "prescan/format_list.h"
#include "stb/decoder_glue.h"
#include "stb/decoder_memory.h"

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
   its reading of the end exactly as from memory; a block it needs whole is not given, and
   fails as from memory. Given filler after the end, it reads other values there, but still
   finds the end where the input ends: readers that stop at the end stop at the same place.
   A block it does not get is written all the same, with what lies after the end: some readers
   go on from a failed read with whatever the block held, and must see defined bytes there. */
typedef struct {
    pindrel_decoding* decoding;
    const stbi_uc* refill_buffer;
} beyond_reader;

static int read_beyond(void* user, char* data, int size) {
    beyond_reader* reader = (beyond_reader*)user;
    pindrel_decoding* decoding = reader->decoding;
    const int refill = (const stbi_uc*)data == reader->refill_buffer;
    int given = 0;
    if (size <= 0) {
        return 0;
    }
    if (decoding->filler > 0) {
        given = decoding->filler < (unsigned long long)size ? (int)decoding->filler : size;
        memset(data, decoding->filler_byte, (size_t)given);
        decoding->filler -= (unsigned long long)given;
        if (given == size || refill) {
            return given;
        }
    }
    decoding->read_past_end = 1;
    memset(data + given, 0, (size_t)(size - given));
    return refill ? 1 : given;
}

/* Passing over bytes that are not there takes none of the filler: what the decoder reads
   after such a skip is what it is missing, and must differ between decodings. */
static void skip_beyond(void* user, int count) {
    (void)user;
    (void)count;
}

static int eof_beyond(void* user) {
    (void)user;
    return 1;
}

/* The format tests of stbi__load_main, and the probes of stbi__info_main, in their order. */
#define PINDREL_TEST(name) stbi__##name##_test,
static int (*const format_tests[])(stbi__context*) = {PINDREL_FORMATS(PINDREL_TEST)};
#undef PINDREL_TEST
#define PINDREL_PROBE(name) stbi__##name##_info,
static int (*const format_probes[])(stbi__context*, int*, int*,
                                    int*) = {PINDREL_FORMATS(PINDREL_PROBE)};
#undef PINDREL_PROBE

int pindrel_decoder_format(const unsigned char* bytes, int size) {
    stbi__context context;
    int i;
    stbi__start_mem(&context, bytes, size);
    for (i = 0; i < (int)(sizeof format_tests / sizeof format_tests[0]); ++i) {
        if (format_tests[i](&context)) {
            return i + 1;
        }
    }
    return 0;
}

int pindrel_decoder_probe(const unsigned char* bytes, int size, int format, int* width,
                          int* height) {
    stbi__context context;
    int channels = 0;
    if (format < 1 || format > (int)(sizeof format_probes / sizeof format_probes[0])) {
        return 0;
    }
    stbi__start_mem(&context, bytes, size);
    return format_probes[format - 1](&context, width, height, &channels);
}

void* pindrel_decode_from_memory(const unsigned char* bytes, int size, int sixteen_bit,
                                 int channels, pindrel_decoding* decoding, int* width, int* height,
                                 int* channels_in_file) {
    static const stbi_io_callbacks callbacks = {read_beyond, skip_beyond, eof_beyond};
    stbi__context context;
    beyond_reader reader;
    void* pixels;
    stbi__start_mem(&context, bytes, size);
    context.io = callbacks;
    context.io_user_data = &reader;
    context.read_from_callbacks = 1;
    context.buflen = (int)sizeof context.buffer_start;
    reader.decoding = decoding;
    reader.refill_buffer = context.buffer_start;
    pixels = sixteen_bit ? (void*)stbi__load_and_postprocess_16bit(&context, width, height,
                                                                   channels_in_file, channels)
                         : (void*)stbi__load_and_postprocess_8bit(&context, width, height,
                                                                  channels_in_file, channels);
    /* Where it stopped reading: in its first buffer, the input, or after the end. */
    decoding->read_to = context.img_buffer >= bytes && context.img_buffer <= bytes + size
                            ? (long long)(context.img_buffer - bytes)
                            : -1;
    return pixels;
}

void pindrel_decoder_free_image(void* pixels) {
    stbi_image_free(pixels);
}
