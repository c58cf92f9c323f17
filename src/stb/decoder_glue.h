/* What stb_image.c adds to the decoder, for C and C++: decoding from memory with a watch on
   the bytes after the end, and the decoder's own test of which format an input is. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* One decoding: what the decoder finds after the end of its input (`filler` bytes of
   `filler_byte`, then zeros), and what it did. */
typedef struct pindrel_decoding {
    unsigned long long filler;
    unsigned char filler_byte;
    int read_past_end; /* it wanted a byte that is not there */
    long long read_to; /* how far into the input it had read when it ended; -1 past its end */
} pindrel_decoding;

/* stbi_load_from_memory, or stbi_load_16_from_memory when `sixteen_bit`, with the bytes after
   the end as `decoding` says. The result is freed with pindrel_decoder_free_image. */
void* pindrel_decode_from_memory(const unsigned char* bytes, int size, int sixteen_bit,
                                 int channels, pindrel_decoding* decoding, int* width, int* height,
                                 int* channels_in_file);
void pindrel_decoder_free_image(void* pixels);

/* Which format the decoder takes the bytes for: 0 for none, else the place of its test in the
   decoder's order (prescan/format_list.h), from 1. */
int pindrel_decoder_format(const unsigned char* bytes, int size);

/* The decoder's own probe of the size, for the format numbered as above: what
   stbi_info_from_memory reports when that format's probe is the one that answers. 0 when the
   probe fails. */
int pindrel_decoder_probe(const unsigned char* bytes, int size, int format, int* width,
                          int* height);

#ifdef __cplusplus
}
#endif
