# Shared by the toolchain tests. Each test runs in a scratch folder of its own.
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

need() {
    command -v "$1" >/dev/null || fail "$1 is not installed (scripts/test installs it)"
}

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# A binary PGM of WIDTH x HEIGHT holding all four greys in a pattern that differs per tile.
write_pgm() {
    local width=$1 height=$2 out=$3
    printf 'P5\n%d %d\n255\n' "$width" "$height" >"$out"
    LC_ALL=C awk -v w="$width" -v h="$height" 'BEGIN {
        split("255 170 85 0", grey, " ")
        for (y = 0; y < h; y++)
            for (x = 0; x < w; x++)
                printf "%c", grey[(int(x / 3) + y + int(x * y / 5)) % 4 + 1]
    }' >>"$out"
}

# A binary PGM of a 160x144 scene (a sky, ground and a wall of repeated tiles) in the greys
# given, darkest last: four, or two. SCENE_ROWS=N keeps its first N rows of tiles; SCENE_FLIP=1
# turns it upside down, tile row by tile row.
write_scene() { # write_scene OUT GREY...
    local out=$1 rows=${SCENE_ROWS:-18}
    shift
    printf 'P5\n160 %d\n255\n' $((rows * 8)) >"$out"
    LC_ALL=C awk -v greys="$*" -v rows="$rows" -v flip="${SCENE_FLIP:-0}" 'BEGIN {
        n = split(greys, grey, " ")
        for (y = 0; y < rows * 8; y++)
            for (x = 0; x < 160; x++) {
                tx = int(x / 8); ty = int(y / 8)
                if (flip) ty = 17 - ty
                if (ty < 10) g = (tx % 5 == 2 && ty % 4 == 1 && x % 8 > 2 && y % 8 < 3) ? 2 : 1
                else if (ty < 14) g = (x % 8 == 0 || y % 8 == 0) ? 4 : 3
                else g = ((x + y) % 4 == 0) ? 4 : 2
                printf "%c", grey[(g - 1) % n + 1]
            }
    }' >>"$out"
}

# C stand-ins for GBDK's loaders of KIND (bkg or sprite): set_KIND_data and set_KIND_1bpp_data
# copy the tiles into `vram` as the real ones copy into video memory; a 1-bit row is loaded as
# its low plane alone, so that what is drawn back holds the image's own colour numbers.
write_tile_loaders() { # write_tile_loaders KIND
    sed "s/KIND/$1/g" <<'C'
uint8_t vram[256 * 16];
void set_KIND_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data) {
    uint16_t i;
    for (i = 0; i < (uint16_t)nb_tiles * 16; ++i) {
        vram[(uint16_t)first_tile * 16 + i] = data[i];
    }
}
void set_KIND_1bpp_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data) {
    uint16_t i;
    for (i = 0; i < (uint16_t)nb_tiles * 8; ++i) {
        vram[(uint16_t)first_tile * 16 + 2 * i] = data[i];
        vram[(uint16_t)first_tile * 16 + 2 * i + 1] = 0;
    }
}
C
}

# Stand-ins for GBDK's headers in DIR/gb/: <gb/gb.h> with its bank macros as GBDK defines them and
# the loaders, registers and macros the programs here use; <gb/cgb.h> with palette_color_t and
# RGB8 as GBDK declares them.
write_gbdk_headers() { # write_gbdk_headers DIR
    mkdir -p "$1/gb"
    cat >"$1/gb/gb.h" <<'H'
#ifndef GB_STAND_IN_H
#define GB_STAND_IN_H
#include <stdint.h>
#define BANKREF(VARNAME) void __func_ ## VARNAME(void) __banked __naked { \
__asm \
    .local b___func_ ## VARNAME \
    ___bank_ ## VARNAME = b___func_ ## VARNAME \
    .globl ___bank_ ## VARNAME \
__endasm; \
}
#define BANKREF_EXTERN(VARNAME) extern const void __bank_ ## VARNAME;
#define BANK(VARNAME) ( (uint8_t) & __bank_ ## VARNAME )
#define NONBANKED __nonbanked
extern volatile uint8_t _current_bank;
#define CURRENT_BANK _current_bank
#define SWITCH_ROM(b) (_current_bank = (b))
extern volatile uint8_t VBK_REG;
#define SHOW_BKG
void set_bkg_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data);
void set_bkg_tiles(uint8_t x, uint8_t y, uint8_t w, uint8_t h, const uint8_t *tiles);
void set_sprite_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data);
#endif
H
    cat >"$1/gb/cgb.h" <<'H'
#ifndef CGB_STAND_IN_H
#define CGB_STAND_IN_H
#include <stdint.h>
typedef uint16_t palette_color_t;
#define RGB(r, g, b) ((((uint16_t)(b) & 0x1f) << 10) | (((uint16_t)(g) & 0x1f) << 5) | (((uint16_t)(r) & 0x1f) << 0))
#define RGB8(r, g, b) ((uint16_t)((r) >> 3) | ((uint16_t)((g) >> 3) << 5) | ((uint16_t)((b) >> 3) << 10))
void set_bkg_palette(uint8_t first_palette, uint8_t nb_palettes, const palette_color_t *rgb_data);
void set_sprite_palette(uint8_t first_palette, uint8_t nb_palettes, const palette_color_t *rgb_data);
#endif
H
}

# A 160 x 144 scene in colour (a binary PPM): a sky, hills and a wall, each of its own four
# colours, brightest first, some tiles mirrors of others, and the hills' tiles all different,
# past 256 in all. With GREYS, the picture of each pixel's place among its region's colours
# too, in four greys (a binary PGM): what a Game Boy shows of it.
write_colour_scene() { # write_colour_scene OUT [GREYS]
    printf 'P6\n160 144\n255\n' >"$1"
    [ -z "${2:-}" ] || printf 'P5\n160 144\n255\n' >"$2"
    LC_ALL=C awk -v greys="${2:-/dev/null}" 'BEGIN {
        # Four palettes of 5-bit channels.
        split("31,31,31 20,24,31 8,12,28 0,0,12", sky, " ")
        split("28,31,20 12,24,8 4,14,4 0,6,2", hill, " ")
        split("31,20,16 24,8,4 14,4,2 6,0,0", wall, " ")
        split("31,31,0 31,16,0 20,0,20 2,2,2", sun, " ")
        for (y = 0; y < 144; y++)
            for (x = 0; x < 160; x++) {
                tx = int(x / 8); ty = int(y / 8); px = x % 8; py = y % 8
                if (ty < 4) {
                    if (tx >= 16 && ty < 2) { shade = 1 + (px + py) % 4; c = sun[shade] }
                    else {
                        # Clouds, mirrored left-right every other tile.
                        mx = (tx % 2) ? 7 - px : px
                        shade = 1 + ((mx * mx + py * 3 + ty) % 7 < 3 ? 1 : 0) + (mx > py ? 1 : 0); c = sky[shade]
                    }
                } else if (ty < 17) {
                    # Every hill tile different (260 of them), and none the mirror of another: its
                    # number in its bits, its top left corner the only pixel of the darkest.
                    n = (ty - 4) * 20 + tx
                    bit = int(n / (2 ^ ((px + py * 8) % 9))) % 2
                    shade = (px == 0 && py == 0) ? 4 : 1 + bit + ((px * 7 + py * 5) % 3 == 0); c = hill[shade]
                } else {
                    mortar = (py == 0 || (px == 0 && ty % 2 == 0) || (px == 4 && ty % 2 == 1))
                    shade = mortar ? 4 : 1 + (px + py + tx) % 3; c = wall[shade]
                }
                split(c, rgb, ",")
                for (k = 1; k <= 3; k++) printf "%c", rgb[k] * 8 + int(rgb[k] / 4)
                printf "%c", 255 - 85 * (shade - 1) >>greys
            }
    }' >>"$1"
}
