#!/usr/bin/env bash
# Every form the options make compiles for the Game Boy's CPU with SDCC, the compiler under
# GBDK, with no warning; and a GBDK-style program that shows a 160x144 scene of repeated tiles
# through its map (set_bkg_data, set_bkg_tiles) builds, linked against stand-ins for GBDK's
# two functions.
#   sdcc_options.sh PINDREL
source "$(dirname "$0")/common.sh"
pindrel=$1
need sdcc

# A 160x144 scene: a sky, ground and a wall of repeated tiles, and four greys.
printf 'P5\n160 144\n255\n' >"$scratch/scene.pgm"
LC_ALL=C awk 'BEGIN {
    split("255 170 85 0", grey, " ")
    for (y = 0; y < 144; y++)
        for (x = 0; x < 160; x++) {
            tx = int(x / 8); ty = int(y / 8)
            if (ty < 10) g = (tx % 5 == 2 && ty % 4 == 1 && x % 8 > 2 && y % 8 < 3) ? 2 : 1
            else if (ty < 14) g = (x % 8 == 0 || y % 8 == 0) ? 4 : 3
            else g = ((x + y) % 4 == 0) ? 4 : 2
            printf "%c", grey[g]
        }
}' >>"$scratch/scene.pgm"
# Two greys, for 1 bit a pixel, 16 rows high for 8x16 sprites.
printf 'P5\n16 32\n255\n' >"$scratch/duo.pgm"
LC_ALL=C awk 'BEGIN { for (p = 0; p < 16 * 32; p++) printf "%c", (p * 7 % 11 < 5) ? 255 : 0 }' >>"$scratch/duo.pgm"

compile() { # compile NAME: the source $scratch/NAME.c, with no warning
    sdcc -msm83 -c "$scratch/$1.c" -o "$scratch/$1.rel" 2>"$scratch/warnings" ||
        fail "sdcc rejected $1: $(cat "$scratch/warnings")"
    [ ! -s "$scratch/warnings" ] || fail "sdcc warned on $1: $(cat "$scratch/warnings")"
}
n=0
for options in "--map" "--map=scene_cells --first-tile=96" "--sprites=8x16 DUO" "--1bpp DUO" \
    "--1bpp --sprites=8x16 DUO" "--1bpp --map DUO"; do
    image="$scratch/scene.pgm"
    case "$options" in *DUO) image="$scratch/duo.pgm"; options=${options% DUO} ;; esac
    n=$((n + 1))
    # shellcheck disable=SC2086 # the options are words
    "$pindrel" $options "$image" "form$n" >"$scratch/form$n.c" || fail "pindrel $options"
    compile "form$n"
done

# The scene through its map: every tile once, 360 cells, loaded as GBDK loads them.
"$pindrel" --map "$scratch/scene.pgm" scene_tiles >"$scratch/scene.c" || fail "pindrel --map"
tiles=$(($(grep -c '0x' <(sed -n '/scene_tiles/,/};/p' "$scratch/scene.c")) / 2))
cells=$(sed -n '/scene_map/,/};/p' "$scratch/scene.c" | grep -o '0x' | wc -l)
[ "$cells" = 360 ] || fail "the map holds $cells cells, not 360"
[ "$tiles" -le 256 ] || fail "$tiles distinct tiles"
cat >"$scratch/gb.h" <<'H'
/* GBDK's own declarations of the two functions the program uses. */
#include <stdint.h>
void set_bkg_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data);
void set_bkg_tiles(uint8_t x, uint8_t y, uint8_t w, uint8_t h, const uint8_t *tiles);
H
cat >"$scratch/stand_ins.c" <<'C'
/* Stand-ins for GBDK's functions: they copy into memory as the real ones copy into VRAM. */
#include "gb.h"
static uint8_t vram[256 * 16];
static uint8_t screen[32 * 32];
void set_bkg_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data) {
    uint16_t i;
    for (i = 0; i < (uint16_t)nb_tiles * 16; ++i) {
        vram[(uint16_t)first_tile * 16 + i] = data[i];
    }
}
void set_bkg_tiles(uint8_t x, uint8_t y, uint8_t w, uint8_t h, const uint8_t *tiles) {
    uint8_t row, col;
    for (row = 0; row < h; ++row) {
        for (col = 0; col < w; ++col) {
            screen[(uint16_t)(y + row) * 32 + x + col] = tiles[(uint16_t)row * w + col];
        }
    }
}
C
cat >"$scratch/game.c" <<'C'
#include "gb.h"
#include "scene.c"

void main(void) {
    set_bkg_data(0, sizeof(scene_tiles) / 16, scene_tiles);
    set_bkg_tiles(0, 0, 20, 18, scene_map);
}
C
(cd "$scratch" && compile stand_ins && compile game &&
    sdcc -msm83 game.rel stand_ins.rel -o game.ihx 2>"$scratch/warnings") ||
    fail "the program does not build: $(cat "$scratch/warnings")"
[ -s "$scratch/game.ihx" ] || fail "no program built"
echo "sdcc -msm83: $n forms compiled with no warning; the 160x144 scene, $tiles distinct tiles and 360 cells, built"
