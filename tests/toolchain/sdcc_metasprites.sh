#!/usr/bin/env bash
# Sprite sheets made metasprite tables by `--metasprites --output --header`, as a GBDK program
# uses them:
#   - the program includes the header alone, loads the tiles with the count #define and shows
#     each frame with move_metasprite_ex(); it, the source and a file including both (the sizes
#     agree) compile with SDCC for the Game Boy's CPU with no warning, against metasprite_t,
#     METASPR_ITEM and METASPR_TERM declared as GBDK declares them, and link;
#   - the same program, built by the host C compiler with stand-ins that load tiles and place
#     sprites as GBDK's functions do (the offsets added up in 8-bit registers, into shadow OAM),
#     draws every frame from its hardware sprites as the Game Boy draws them (8x8 or 8x16, the
#     flip bits, colour 0 not drawn) where it lies in the sheet: the drawing is the sheet, pixel
#     by pixel. For a sheet whose second frame is the first mirrored, with --flips; for 8x16
#     sprites, turned upside down too; and for 1-bit tiles.
#   - the README's program compiles, after the command its comment gives.
#   sdcc_metasprites.sh PINDREL TILE_CHECK README
source "$(dirname "$0")/common.sh"
pindrel=$1
tile_check=$2
readme=$3
need sdcc
need cc

# A sheet of FRAMES frames of 32x32 side by side: a lopsided head in the greys given (darkest
# last), frame k turned by MIRRORS' k-th letter (n: none, x: left-right, y: top-bottom, b: both).
write_sheet() { # write_sheet OUT MIRRORS GREY...
    local out=$1 mirrors=$2
    shift 2
    printf 'P5\n%d 32\n255\n' $((32 * ${#mirrors})) >"$out"
    LC_ALL=C awk -v greys="$*" -v mirrors="$mirrors" 'BEGIN {
        n = split(greys, grey, " ")
        frames = length(mirrors)
        for (y = 0; y < 32; y++)
            for (x = 0; x < 32 * frames; x++) {
                m = substr(mirrors, int(x / 32) + 1, 1)
                fx = x % 32; fy = y
                if (m == "x" || m == "b") fx = 31 - fx
                if (m == "y" || m == "b") fy = 31 - fy
                dx = fx - 13; dy = fy - 15; r2 = dx * dx + dy * dy
                g = r2 > 150 ? 1 : r2 > 110 ? 4 : ((fx + 2 * fy) % 7 == 0 ? 2 : 3)
                if (fy > 26 && fx > 4 && fx < 12) g = 4 # a foot, below the head
                printf "%c", grey[(g - 1) % n + 1]
            }
    }' >>"$out"
}

mkdir -p "$scratch/gb"
cat >"$scratch/gb/metasprites.h" <<'H'
/* GBDK's own declarations of a metasprite, its item macros and the function that shows one. */
#ifndef METASPRITES_STAND_IN_H
#define METASPRITES_STAND_IN_H
#include <stdint.h>
typedef struct metasprite_t {
    int8_t dy, dx;
    uint8_t dtile;
    uint8_t props;
} metasprite_t;
#define metasprite_end -128
#define METASPR_ITEM(dy, dx, dt, a) {(dy), (dx), (dt), (a)}
#define METASPR_TERM {metasprite_end}
uint8_t move_metasprite_ex(const metasprite_t *metasprite, uint8_t base_tile, uint8_t base_prop,
                           uint8_t base_sprite, uint8_t x, uint8_t y);
#endif
H
cat >"$scratch/gb/gb.h" <<'H'
/* GBDK's own declarations of the functions that load sprite tiles. */
#include <stdint.h>
#include <gb/metasprites.h>
void set_sprite_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data);
void set_sprite_1bpp_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data);
#define SHOW_SPRITES
H
# Stand-ins: tiles into memory as into video memory (a 1-bit row as its low plane alone, so
# that the drawing holds the image's own colour numbers); sprites into a shadow OAM of 40, each
# item's offsets added to the last position in 8 bits, as GBDK's own code adds them.
{
    echo '#include <gb/gb.h>'
    echo 'uint8_t oam[40][4]; /* y, x, tile, properties */'
    write_tile_loaders sprite
    cat <<'C'
uint8_t move_metasprite_ex(const metasprite_t *metasprite, uint8_t base_tile, uint8_t base_prop,
                           uint8_t base_sprite, uint8_t x, uint8_t y) {
    uint8_t n = 0;
    for (; metasprite->dy != metasprite_end; ++metasprite, ++n) {
        y = (uint8_t)(y + metasprite->dy);
        x = (uint8_t)(x + metasprite->dx);
        oam[base_sprite + n][0] = y;
        oam[base_sprite + n][1] = x;
        oam[base_sprite + n][2] = (uint8_t)(base_tile + metasprite->dtile);
        oam[base_sprite + n][3] = (uint8_t)(base_prop ^ metasprite->props);
    }
    return n;
}
C
} >"$scratch/stand_ins.c"
# Shows each frame at the pivot's place on a screen of its own (the hardware's origin at 8, 16)
# and draws its sprites as the Game Boy does, then prints the sheet's tiles in reading order,
# for tile_check.
cat >"$scratch/draw_back.c" <<'C'
#include <stdio.h>
#include <stdint.h>
extern uint8_t vram[256 * 16];
extern uint8_t oam[40][4];
uint8_t show(uint8_t frame, uint8_t x, uint8_t y);
static uint8_t sheet[32][32 * 8];
int main(void) {
    int frame, s, r, c, tx, ty;
    const int high = TALL ? 16 : 8;
    for (frame = 0; frame < FRAMES; ++frame) {
        const int used = show((uint8_t)frame, PIVOT_X + 8 + 40, PIVOT_Y + 16 + 40);
        for (s = 0; s < used; ++s) {
            const int top = oam[s][0] - 16 - 40, left = oam[s][1] - 8 - 40;
            const int tile = TALL ? oam[s][2] & 0xFE : oam[s][2];
            for (r = 0; r < high; ++r)
                for (c = 0; c < 8; ++c) {
                    const int fr = oam[s][3] & 0x40 ? high - 1 - r : r;
                    const int fc = oam[s][3] & 0x20 ? 7 - c : c;
                    const uint8_t *row = &vram[(tile + fr / 8) * 16 + fr % 8 * 2];
                    const int colour = (row[0] >> (7 - fc) & 1) | (row[1] >> (7 - fc) & 1) << 1;
                    if (colour == 0) continue;
                    if (top + r < 0 || top + r >= 32 || left + c < 0 || left + c >= 32) {
                        fprintf(stderr, "frame %d drawn outside itself\n", frame);
                        return 1;
                    }
                    sheet[top + r][frame * 32 + left + c] = (uint8_t)colour;
                }
        }
    }
    for (ty = 0; ty < 4; ++ty)
        for (tx = 0; tx < FRAMES * 4; ++tx)
            for (r = 0; r < 8; ++r) {
                int low = 0, hi = 0;
                for (c = 0; c < 8; ++c) {
                    low = low << 1 | (sheet[ty * 8 + r][tx * 8 + c] & 1);
                    hi = hi << 1 | sheet[ty * 8 + r][tx * 8 + c] >> 1;
                }
                printf("%02X\n%02X\n", low, hi);
            }
    return 0;
}
C
printf '#include <stdint.h>\nuint8_t show(uint8_t frame, uint8_t x, uint8_t y);\n' >"$scratch/show.h"
printf '#include "show.h"\nvoid main(void) {\n    show(1, 88, 80);\n}\n' >"$scratch/main.c"

sdcc_compile() { # sdcc_compile FILE.c: with no warning
    (cd "$scratch" && sdcc -msm83 -I. -c "$1" -o "${1%.c}.rel" 2>"$scratch/warnings") ||
        fail "sdcc rejected $1: $(cat "$scratch/warnings")"
    [ ! -s "$scratch/warnings" ] || fail "sdcc warned on $1: $(cat "$scratch/warnings")"
}

write_sheet "$scratch/walk.pgm" nx 255 170 85 0
write_sheet "$scratch/tumble.pgm" nxyb 255 170 85 0
write_sheet "$scratch/shadow.pgm" nx 255 0
for form in "walk walk 0 0 --flips" "tall tumble 1 0 --flips --sprites=8x16 --pivot=16,32" \
    "plain walk 0 0 --pivot=0,0" "duo shadow 0 1 --flips --1bpp"; do
    read -r kind image tall one_bit options <<<"$form"
    # shellcheck disable=SC2086 # the options are words
    "$pindrel" --metasprites=32x32 $options "--output=$scratch/$kind.c" \
        "--header=$scratch/$kind.h" "$scratch/$image.pgm" "${kind}_tiles" ||
        fail "pindrel $options"
    upper=$(echo "$kind" | tr a-z A-Z)
    load=set_sprite_data
    size=16
    if [ "$one_bit" = 1 ]; then load=set_sprite_1bpp_data; size=8; fi
    pivot=${options#*--pivot=}
    if [ "$pivot" = "$options" ]; then pivot=16,16; fi
    cat >"$scratch/game_$kind.c" <<C
#include <gb/gb.h>
#include "show.h"
#include "$kind.h"

uint8_t show(uint8_t frame, uint8_t x, uint8_t y) {
    $load(0, ${upper}_TILES_COUNT, ${kind}_tiles);
    return move_metasprite_ex(${kind}_metasprites[frame], 0, 0, 0, x, y);
}
C
    cat >"$scratch/both_$kind.c" <<C
#include "$kind.h"
#include "$kind.c"
typedef char tiles_agree[sizeof ${kind}_tiles == ${upper}_TILES_COUNT * $size ? 1 : -1];
typedef char frames_agree[sizeof ${kind}_metasprites / sizeof ${kind}_metasprites[0] ==
                          ${upper}_METASPRITES_COUNT ? 1 : -1];
C
    sdcc_compile "$kind.c"
    sdcc_compile "game_$kind.c"
    sdcc_compile "both_$kind.c"
    sdcc_compile stand_ins.c
    sdcc_compile main.c
    (cd "$scratch" && sdcc -msm83 main.rel "game_$kind.rel" "$kind.rel" stand_ins.rel \
        -o "game_$kind.ihx" 2>"$scratch/warnings") ||
        fail "the $kind program does not link: $(cat "$scratch/warnings")"
    frames=$(sed -n "s/^#define ${upper}_METASPRITES_COUNT //p" "$scratch/$kind.h")
    cc -std=c99 -pedantic -Wall -Werror -I"$scratch" -DTALL="$tall" -DFRAMES="$frames" \
        -DPIVOT_X="${pivot%,*}" -DPIVOT_Y="${pivot#*,}" "$scratch/game_$kind.c" "$scratch/$kind.c" \
        "$scratch/stand_ins.c" "$scratch/draw_back.c" -o "$scratch/draw_$kind" ||
        fail "cc rejected the $kind program"
    "$scratch/draw_$kind" >"$scratch/sheet_$kind" || fail "the $kind frames drawn out of place"
    "$tile_check" "$scratch/$image.pgm" <"$scratch/sheet_$kind" ||
        fail "the $kind frames drawn back from their tables differ from the sheet"
done
# The mirrored frame has no tiles of its own.
[ "$(grep -c ', 0x20)' "$scratch/walk.c")" -gt 0 ] || fail "no sprite flipped"
[ "$(sed -n 's/^#define WALK_TILES_COUNT //p' "$scratch/walk.h")" -lt \
    "$(sed -n 's/^#define PLAIN_TILES_COUNT //p' "$scratch/plain.h")" ] ||
    fail "the mirrored frame's tiles are written again"

# The README's program, after the command in its comment (on a sheet of the head and its mirror).
program=$(awk '/^```c$/ { inside = 1; text = ""; next }
    /^```$/ { if (inside && text ~ /#include "hero.h"/) { printf "%s", text; exit } inside = 0 }
    inside { text = text $0 "\n" }' "$readme")
[ -n "$program" ] || fail "the README lacks the program that includes hero.h"
command=$(printf '%s\n' "$program" | sed -n 's|^// pindrel ||p')
cp "$scratch/walk.pgm" "$scratch/hero.png"
# shellcheck disable=SC2086 # the command's words
(cd "$scratch" && "$pindrel" $command) || fail "the README's command: pindrel $command"
printf '%s\n' "$program" >"$scratch/readme_program.c"
sdcc_compile hero.c
sdcc_compile readme_program.c

echo "sdcc -msm83: the README's program and metasprite sheets from the header alone, linked with their sources, with no warning; each frame drawn back from its sprites is the sheet's"
