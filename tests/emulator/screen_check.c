/* Compares a screen the emulator showed (run_rom's PPM, 160 x 144) with the picture it should
   be: EXPECTED (a binary PGM or PPM) from (X, Y) on, or, with W H PX PY, the part W x H at (X, Y)
   placed at (PX, PY) on a blank screen.
     screen_check SCREEN.ppm EXPECTED shades|colours X Y [W H PX PY]
   shades: a Game Boy's four shades, brightest first, for the expected picture's greys 255, 170,
   85 and 0, each pixel's shade told by its brightness; blank is the brightest.
   colours: each pixel the expected one's Game Boy Color colour (each channel's top 5 bits);
   blank is white. Prints how many pixels differ; the exit status is 1 where any do. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct picture {
    int width, height, channels;
    unsigned char* pixels;
};

static int read_picture(const char* path, struct picture* p) {
    FILE* in = fopen(path, "rb");
    char kind[3] = {0};
    int most = 0;
    if (!in || fscanf(in, "%2s %d %d %d", kind, &p->width, &p->height, &most) != 4 || most != 255 ||
        fgetc(in) == EOF) {
        return 0;
    }
    p->channels = strcmp(kind, "P6") == 0 ? 3 : strcmp(kind, "P5") == 0 ? 1 : 0;
    size_t size = (size_t)p->width * p->height * p->channels;
    p->pixels = malloc(size);
    int ok = p->channels && p->pixels && fread(p->pixels, 1, size, in) == size;
    fclose(in);
    return ok;
}

static unsigned value_of(const struct picture* p, int x, int y) {
    const unsigned char* px = p->pixels + ((size_t)y * p->width + x) * p->channels;
    return p->channels == 1 ? px[0] * 0x10101u : (unsigned)(px[0] << 16 | px[1] << 8 | px[2]);
}

static unsigned brightness(unsigned rgb) {
    return ((rgb >> 16) * 77 + (rgb >> 8 & 255) * 150 + (rgb & 255) * 29) >> 8;
}

/* A shade, 0 the brightest, by brightness: half way between the greys it stands for. */
static int shade_of(unsigned rgb) {
    const unsigned b = brightness(rgb);
    return b >= 213 ? 0 : b >= 128 ? 1 : b >= 43 ? 2 : 3;
}

static unsigned colour15(unsigned rgb) {
    return (rgb >> 19 & 31) | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31) << 10;
}

int main(int argc, char** argv) {
    struct picture screen, expected;
    if ((argc != 6 && argc != 10) || !read_picture(argv[1], &screen) ||
        !read_picture(argv[2], &expected)) {
        fputs("usage: screen_check SCREEN.ppm EXPECTED shades|colours X Y [W H PX PY]\n", stderr);
        return 2;
    }
    const int shades = strcmp(argv[3], "shades") == 0;
    const int x0 = atoi(argv[4]), y0 = atoi(argv[5]);
    const int placed = argc == 10;
    const int w = placed ? atoi(argv[6]) : expected.width, h = placed ? atoi(argv[7]) : expected.height;
    const int px = placed ? atoi(argv[8]) : 0, py = placed ? atoi(argv[9]) : 0;
    long wrong = 0;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const int ex = placed ? x0 + x - px : x0 + x;
            const int ey = placed ? y0 + y - py : y0 + y;
            const int inside = placed ? x >= px && x < px + w && y >= py && y < py + h
                                      : ex < expected.width && ey < expected.height;
            const unsigned seen = value_of(&screen, x, y);
            if (shades) {
                const int want = inside ? shade_of(value_of(&expected, ex, ey)) : 0;
                wrong += shade_of(seen) != want;
            } else {
                const unsigned want = inside ? colour15(value_of(&expected, ex, ey)) : 0x7FFF;
                wrong += colour15(seen) != want;
            }
        }
    }
    printf("%ld\n", wrong);
    return wrong != 0;
}
