#!/usr/bin/env bash
# Game Boy Color sources (--cgb) in SDCC for the Game Boy's CPU, against palette_color_t and
# RGB8 declared as GBDK's <gb/cgb.h> declares them: every form compiles with no warning, and a
# file including its header and its source compiles (the sizes agree). The README's colour
# program, after the command its comment gives, compiles from the header alone and links; built
# by the host's compiler with stand-ins that load tiles, maps and palettes into the Game Boy
# Color's two banks of tile memory as GBDK's functions do, it draws the screen back through the
# attributes (palette, bank, flips), and every pixel is the image's colour.
#   sdcc_cgb.sh PINDREL README
source "$(dirname "$0")/common.sh"
pindrel="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
readme=$2
need sdcc
need cc

mkdir -p "$scratch/res"
write_gbdk_headers "$scratch"
cat >"$scratch/gb/metasprites.h" <<'H'
#ifndef METASPRITES_STAND_IN_H
#define METASPRITES_STAND_IN_H
#include <stdint.h>
typedef struct metasprite_t { int8_t dy, dx; uint8_t dtile, props; } metasprite_t;
#define METASPR_ITEM(dy, dx, dt, a) {(dy), (dx), (dt), (a)}
#define METASPR_TERM {-128}
#endif
H
write_colour_scene "$scratch/res/title.png"

compile() { # compile FILE.c: with no warning
    (cd "$scratch" && sdcc -msm83 -I. -c "$1" -o "${1%.c}.rel" 2>warnings) ||
        fail "sdcc rejected $1: $(cat "$scratch/warnings")"
    [ ! -s "$scratch/warnings" ] || fail "sdcc warned on $1: $(cat "$scratch/warnings")"
}

# Every form, from the scene (or a part of it, small enough for what it asks).
head_of() { # head_of OUT ROWS: the scene's first ROWS pixel rows
    { printf 'P6\n160 %d\n255\n' "$2"; head -c $((15 + 160 * 3 * $2)) "$scratch/res/title.png" | tail -c $((160 * 3 * $2)); } >"$1"
}
head_of "$scratch/sky.ppm" 48
n=0
for form in "--map" "--map --flips --first-tile=100" "" "--sprites=8x16 SKY" "--map --bank=3" \
    "--metasprites=32x16 --flips SKY"; do
    image="$scratch/res/title.png"
    case "$form" in *SKY) image="$scratch/sky.ppm"; form=${form% SKY} ;; esac
    n=$((n + 1))
    # shellcheck disable=SC2086 # the options are words
    "$pindrel" --cgb $form "--output=$scratch/form$n.c" "--header=$scratch/form$n.h" "$image" \
        "form${n}_tiles" || fail "pindrel --cgb $form"
    printf '#include "form%s.h"\n#include "form%s.c"\n' "$n" "$n" >"$scratch/both$n.c"
    compile "form$n.c"
    compile "both$n.c"
done

# The README's program, after the command in its comment.
program=$(awk '/^```c$/ { inside = 1; text = ""; next }
    /^```$/ && inside { inside = 0; if (text ~ /pindrel --cgb --map/) { printf "%s", text; exit } next }
    inside { text = text $0 "\n" }' "$readme")
[ -n "$program" ] || fail "the README lacks the program that includes a colour header"
command=$(printf '%s\n' "$program" | sed -n 's|^// pindrel \(.*\)$|\1|p')
# shellcheck disable=SC2086 # the command's words
(cd "$scratch" && "$pindrel" $command) || fail "the README's command: pindrel $command"
bank1=$(sed -n 's/^#define TITLE_TILES_BANK1_COUNT //p' "$scratch/res/title.h")
[ "${bank1:-0}" -gt 0 ] || fail "the scene does not reach the second bank"
printf '%s' "$program" >"$scratch/game.c"
cat >"$scratch/stand_ins.c" <<'C'
#include <gb/gb.h>
#include <gb/cgb.h>
volatile uint8_t VBK_REG;
volatile uint8_t _current_bank;
void set_bkg_data(uint8_t a, uint8_t b, const uint8_t *c) { (void)a; (void)b; (void)c; }
void set_bkg_tiles(uint8_t a, uint8_t b, uint8_t c, uint8_t d, const uint8_t *e) { (void)a; (void)b; (void)c; (void)d; (void)e; }
void set_bkg_palette(uint8_t a, uint8_t b, const palette_color_t *c) { (void)a; (void)b; (void)c; }
C
for source in game.c res/title.c stand_ins.c; do
    compile "$source"
done
(cd "$scratch" && sdcc -msm83 game.rel res/title.rel stand_ins.rel -o game.ihx 2>warnings) ||
    fail "the README's colour program does not link: $(cat "$scratch/warnings")"

# Drawn back on the host: the loaders write the two banks of tile memory, the map and the
# attribute map, and the palettes, as the hardware holds them; the screen is drawn as the Game
# Boy Color draws a background, and compared with the image.
cat >"$scratch/draw_back.c" <<'C'
#include <stdio.h>
#include <stdint.h>
#include <gb/gb.h>
#include <gb/cgb.h>
void show_title(void);
volatile uint8_t VBK_REG;
static uint8_t vram[2][256 * 16];
static uint8_t screen[2][32 * 32]; /* the map, and the attributes (bank 1) */
static palette_color_t palettes[8 * 4];
void set_bkg_data(uint8_t first, uint8_t count, const uint8_t *data) {
    unsigned i, n = count ? count : 256;
    for (i = 0; i < n * 16u; ++i) vram[VBK_REG & 1][(first * 16u + i) % (256 * 16)] = data[i];
}
void set_bkg_tiles(uint8_t x, uint8_t y, uint8_t w, uint8_t h, const uint8_t *tiles) {
    unsigned i, j;
    for (j = 0; j < h; ++j)
        for (i = 0; i < w; ++i) screen[VBK_REG & 1][(y + j) * 32 + x + i] = tiles[j * w + i];
}
void set_bkg_palette(uint8_t first, uint8_t count, const palette_color_t *rgb) {
    unsigned i;
    for (i = 0; i < count * 4u; ++i) palettes[first * 4 + i] = rgb[i];
}
int main(int argc, char **argv) {
    FILE *image = fopen(argv[1], "rb");
    unsigned x, y, wrong = 0;
    char header[16];
    (void)argc;
    if (!image || fread(header, 1, 15, image) != 15) return 2;
    show_title();
    for (y = 0; y < 144; ++y)
        for (x = 0; x < 160; ++x) {
            unsigned char rgb[3];
            uint8_t attr = screen[1][(y / 8) * 32 + x / 8], tile = screen[0][(y / 8) * 32 + x / 8];
            unsigned tx = attr & 0x20 ? 7 - x % 8 : x % 8, ty = attr & 0x40 ? 7 - y % 8 : y % 8;
            const uint8_t *row = &vram[attr & 0x08 ? 1 : 0][tile * 16 + ty * 2];
            unsigned number = (row[0] >> (7 - tx) & 1) | (row[1] >> (7 - tx) & 1) << 1;
            palette_color_t drawn = palettes[(attr & 7) * 4 + number];
            if (fread(rgb, 1, 3, image) != 3) return 2;
            wrong += drawn != RGB8(rgb[0], rgb[1], rgb[2]);
        }
    printf("%u\n", wrong);
    return wrong != 0;
}
C
# (The program's main, GBDK's own form of it, is not the host's.)
cc -std=c99 -pedantic -Wall -Werror -Dmain=readme_main -I"$scratch" -c "$scratch/game.c" \
    -o "$scratch/game.o" || fail "cc rejected the colour program"
cc -std=c99 -pedantic -Wall -Werror -I"$scratch" "$scratch/game.o" "$scratch/res/title.c" \
    "$scratch/draw_back.c" -o "$scratch/draw" || fail "cc rejected the colour program"
"$scratch/draw" "$scratch/res/title.png" >"$scratch/wrong" ||
    fail "the colour screen drawn back through its attributes differs from the image in $(cat "$scratch/wrong") pixels"
echo "sdcc -msm83: $n colour forms and the README's colour program compiled with no warning; drawn back through its palettes, banks and flips, the screen is the image"
