#!/usr/bin/env bash
# A scene's source and header, made by `--map --output --header`, as a GBDK program uses them:
#   - the program includes the header alone, loads the tiles with the count #define and sets
#     the background from the map with its width and height (set_bkg_data, set_bkg_tiles);
#   - the source is compiled on its own, and the two link, with SDCC for the Game Boy's CPU,
#     with no warning;
#   - a file that includes both the header and the source compiles with no warning: the
#     sizes agree;
#   - the same program, built by the host C compiler with stand-ins for GBDK's functions that
#     copy into memory as the real ones copy into video memory, draws the screen back from the
#     map and the tiles loaded: it is the image, pixel by pixel. And so again for a scene
#     numbered from tile 96, for 1-bit tiles, and for two screens that share a tileset (its
#     tiles loaded first, then each screen's own after them, and the screen's map).
#   sdcc_header.sh PINDREL TILE_CHECK
source "$(dirname "$0")/common.sh"
pindrel=$1
tile_check=$2
need sdcc
need cc

write_scene "$scratch/title.pgm" 255 170 85 0
write_scene "$scratch/duo.pgm" 255 0

cat >"$scratch/gb.h" <<'H'
/* GBDK's own declarations of the functions the program uses. */
#include <stdint.h>
void set_bkg_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data);
void set_bkg_1bpp_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data);
void set_bkg_tiles(uint8_t x, uint8_t y, uint8_t w, uint8_t h, const uint8_t *tiles);
H
# Stand-ins: they copy into memory as the real ones copy into video memory; a 1-bit row is
# loaded as its low plane alone, so that the screen drawn back holds the image's own colour
# numbers (GBDK draws a 1 in colour 3 by default).
{
    echo '#include "gb.h"'
    echo 'uint8_t screen[32 * 32];'
    write_tile_loaders bkg
    cat <<'C'
void set_bkg_tiles(uint8_t x, uint8_t y, uint8_t w, uint8_t h, const uint8_t *tiles) {
    uint8_t row, col;
    for (row = 0; row < h; ++row) {
        for (col = 0; col < w; ++col) {
            screen[(uint16_t)(y + row) * 32 + x + col] = tiles[(uint16_t)row * w + col];
        }
    }
}
C
} >"$scratch/stand_ins.c"
# Prints the screen's tiles in reading order, for tile_check.
cat >"$scratch/draw_back.c" <<'C'
#include <stdio.h>
#include <stdint.h>
extern uint8_t vram[256 * 16];
extern uint8_t screen[32 * 32];
void game(void);
int main(void) {
    int ty, tx, i;
    game();
    for (ty = 0; ty < 18; ++ty)
        for (tx = 0; tx < 20; ++tx)
            for (i = 0; i < 16; ++i) printf("%02X\n", vram[screen[ty * 32 + tx] * 16 + i]);
    return 0;
}
C

printf 'void game(void);\nvoid main(void) {\n    game();\n}\n' >"$scratch/main.c"

sdcc_compile() { # sdcc_compile FILE.c: with no warning
    (cd "$scratch" && sdcc -msm83 -c "$1" -o "${1%.c}.rel" 2>"$scratch/warnings") ||
        fail "sdcc rejected $1: $(cat "$scratch/warnings")"
    [ ! -s "$scratch/warnings" ] || fail "sdcc warned on $1: $(cat "$scratch/warnings")"
}

for form in "plain title 0" "numbered title 96" "1bpp duo 0"; do
    read -r kind image first <<<"$form"
    options=(--map "--output=$scratch/$kind.c" "--header=$scratch/$kind.h")
    load=set_bkg_data
    if [ "$first" != 0 ]; then options+=("--first-tile=$first"); fi
    if [ "$kind" = 1bpp ]; then options+=(--1bpp); load=set_bkg_1bpp_data; fi
    "$pindrel" "${options[@]}" "$scratch/$image.pgm" scene_tiles || fail "pindrel ${options[*]}"
    # The program, from the header alone.
    cat >"$scratch/game_$kind.c" <<C
#include "gb.h"
#include "$kind.h"

void game(void) {
    $load(SCENE_TILES_START, SCENE_TILES_COUNT, scene_tiles);
    set_bkg_tiles(0, 0, SCENE_MAP_WIDTH, SCENE_MAP_HEIGHT, scene_map);
}
C
    # The header's sizes are the source's, and agree with its counts.
    size=16
    if [ "$kind" = 1bpp ]; then size=8; fi
    cat >"$scratch/both_$kind.c" <<C
#include "$kind.h"
#include "$kind.c"
typedef char tiles_agree[sizeof scene_tiles == SCENE_TILES_COUNT * $size ? 1 : -1];
typedef char map_agrees[sizeof scene_map == SCENE_MAP_WIDTH * SCENE_MAP_HEIGHT ? 1 : -1];
C
    sdcc_compile "$kind.c"
    sdcc_compile "game_$kind.c"
    sdcc_compile "both_$kind.c"
    sdcc_compile stand_ins.c
    sdcc_compile main.c
    (cd "$scratch" && sdcc -msm83 main.rel "game_$kind.rel" "$kind.rel" stand_ins.rel \
        -o "game_$kind.ihx" 2>"$scratch/warnings") ||
        fail "the $kind program does not link: $(cat "$scratch/warnings")"
    # Drawn back on the host.
    cc -std=c99 -pedantic -Wall -Werror -I"$scratch" "$scratch/game_$kind.c" "$scratch/$kind.c" \
        "$scratch/stand_ins.c" "$scratch/draw_back.c" -o "$scratch/draw_$kind" ||
        fail "cc rejected the $kind program"
    "$scratch/draw_$kind" >"$scratch/screen_$kind"
    "$tile_check" "$scratch/$image.pgm" <"$scratch/screen_$kind" ||
        fail "the $kind screen drawn back from its map differs from the image"
done
# Two screens sharing a tileset: the sky, the screen, and the screen upside down; the shades
# pinned, so that a tile is the same bytes in each.
SCENE_ROWS=10 write_scene "$scratch/set.pgm" 255 170 85 0
SCENE_FLIP=1 write_scene "$scratch/flipped.pgm" 255 170 85 0
pins=--greys=255,170,85,0
"$pindrel" --map "$pins" "--output=$scratch/set.c" "--header=$scratch/set.h" "$scratch/set.pgm" \
    set_tiles || fail "pindrel: the tileset"
sdcc_compile set.c
for screen in title flipped; do
    "$pindrel" --map "$pins" "--tileset=$scratch/set.pgm" "--output=$scratch/$screen.c" \
        "--header=$scratch/$screen.h" "$scratch/$screen.pgm" "${screen}_tiles" ||
        fail "pindrel: the $screen screen on the tileset"
    upper=$(echo "$screen" | tr a-z A-Z)
    cat >"$scratch/game_$screen.c" <<C
#include "gb.h"
#include "set.h"
#include "$screen.h"

void game(void) {
    set_bkg_data(0, SET_TILES_COUNT, set_tiles);
    set_bkg_data(${upper}_TILES_START, ${upper}_TILES_COUNT, ${screen}_tiles);
    set_bkg_tiles(0, 0, ${upper}_MAP_WIDTH, ${upper}_MAP_HEIGHT, ${screen}_map);
}
C
    sdcc_compile "$screen.c"
    sdcc_compile "game_$screen.c"
    (cd "$scratch" && sdcc -msm83 main.rel "game_$screen.rel" "$screen.rel" set.rel stand_ins.rel \
        -o "game_$screen.ihx" 2>"$scratch/warnings") ||
        fail "the $screen program does not link: $(cat "$scratch/warnings")"
    cc -std=c99 -pedantic -Wall -Werror -I"$scratch" "$scratch/game_$screen.c" \
        "$scratch/$screen.c" "$scratch/set.c" "$scratch/stand_ins.c" "$scratch/draw_back.c" \
        -o "$scratch/draw_$screen" || fail "cc rejected the $screen program"
    "$scratch/draw_$screen" >"$scratch/screen_$screen"
    "$tile_check" "$scratch/$screen.pgm" <"$scratch/screen_$screen" ||
        fail "the $screen screen drawn back from the tileset and its own tiles differs from it"
done
grep -q '^#define TITLE_TILES_COUNT [1-9]' "$scratch/title.h" || fail "the screen has no tiles of its own"
# A game's own title.h, with the guard such a header has, beside the one made as res/title.h:
# both are included, and each declares what it should.
mkdir -p "$scratch/res"
"$pindrel" --map "--header=$scratch/res/title.h" "$scratch/title.pgm" >"$scratch/res/title.c" ||
    fail "pindrel: res/title.h"
cat >"$scratch/title.h" <<'H'
#ifndef TITLE_H
#define TITLE_H
void show_title(void);
#endif
H
cat >"$scratch/own.c" <<'C'
#include "title.h"
#include "res/title.h"
void show_title(void) {
    typedef char declared[sizeof title_map == TITLE_MAP_WIDTH * TITLE_MAP_HEIGHT ? 1 : -1];
}
C
sdcc_compile own.c
[ "$(grep -c '^#define SET_TILES_COUNT' "$scratch/set.h")" = 1 ] || fail "no tileset count"

echo "sdcc -msm83: scenes from the header alone, linked with their sources, with no warning; drawn back through their maps, each is its image; two screens on one tileset, likewise; a game's own title.h beside res/title.h"
