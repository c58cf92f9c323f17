#!/usr/bin/env bash
# The ROMs that --rom makes, run in mGBA's core (run_rom) and their screens compared, pixel by
# pixel, with the pictures they should show (screen_check):
#   - a scene that fits the screen, on a Game Boy and on a Game Boy Color (the image, in four
#     shades); a larger one, scrolled by the d-pad by the pixels held, past its first 32 cells;
#   - a colour scene on a Game Boy Color (the image's colours), and on a Game Boy (in greys);
#   - the tiles without a map, in a grid as wide as the picture;
#   - a sprite sheet: a frame, then the next on A, at the screen's centre, in greys and colour;
#   - a scene whose data pass 32 KB: a banked cartridge, its far cells read from its banks;
#   - a game's ROM of several runs' screens (game_rom, as the page makes one): each screen as
#     its own ROM shows it, Select showing the next, in greys and in colour.
#   rom.sh PINDREL RUN_ROM SCREEN_CHECK GAME_ROM
source "$(dirname "$0")/../toolchain/common.sh"
pindrel=$1
run_rom=$2
screen_check=$3
game_rom=$4

shows() { # shows ROM MODEL SCRIPT EXPECTED MODE X Y [W H PX PY]: the screen is the picture
    local rom=$1 model=$2 script=$3
    shift 3
    "$run_rom" "$rom" "$model" "$script" "$scratch/screen.ppm" || fail "$rom does not run on $model"
    "$screen_check" "$scratch/screen.ppm" "$@" >"$scratch/wrong" ||
        fail "$(basename "$rom") on $model after \"$script\": $(cat "$scratch/wrong") pixels unlike $(basename "$1") ($*)"
}

# A scene of the screen's size in four greys.
write_scene "$scratch/title.pgm" 255 170 85 0
"$pindrel" --map "--rom=$scratch/title.gb" "$scratch/title.pgm" title_tiles || fail "pindrel --rom"
shows "$scratch/title.gb" DMG 30 "$scratch/title.pgm" shades 0 0
shows "$scratch/title.gb" CGB 30 "$scratch/title.pgm" shades 0 0

# A scene larger than the screen and than the background's 32 cells (48 x 32), of 64 kinds of
# tile: the d-pad scrolls it a pixel a frame.
write_kinds() { # write_kinds OUT WIDTH HEIGHT: each 8x8 cell one of 64 tiles, by its place
    printf 'P5\n%d %d\n255\n' "$2" "$3" >"$1"
    LC_ALL=C awk -v w="$2" -v h="$3" 'BEGIN {
        split("255 170 85 0", grey, " ")
        for (y = 0; y < h; y++)
            for (x = 0; x < w; x++) {
                kind = (int(x / 8) * 7 + int(y / 8) * 3) % 64
                bit = int(kind / (2 ^ ((x % 8 + y % 8) % 6))) % 2
                printf "%c", grey[1 + bit + ((x % 8) * (y % 8) % 3 == 0 ? 2 : 0)]
            }
    }' >>"$1"
}
write_kinds "$scratch/wide.pgm" 384 256
"$pindrel" --map "--rom=$scratch/wide.gb" "$scratch/wide.pgm" wide_tiles || fail "pindrel --rom, wide"
shows "$scratch/wide.gb" DMG 20 "$scratch/wide.pgm" shades 0 0
shows "$scratch/wide.gb" DMG "20 100:r 50:d 20" "$scratch/wide.pgm" shades 100 50
shows "$scratch/wide.gb" DMG "20 230:r 120:d 30" "$scratch/wide.pgm" shades 224 112
shows "$scratch/wide.gb" DMG "20 230:r 120:d 30 60:l 20:u 30" "$scratch/wide.pgm" shades 164 92
# Select: nothing to a run's ROM, which has one screen.
shows "$scratch/wide.gb" DMG "20 100:r 1:s 50:d 20" "$scratch/wide.pgm" shades 100 50

# A colour scene: its colours on a Game Boy Color, with two banks of tiles and flipped ones. Its
# sky alone (one bank, nothing flipped, which a Game Boy has not) in greys on a Game Boy, each
# pixel the shade of its place in its palette.
write_colour_scene "$scratch/colour.ppm" "$scratch/colour-shades.pgm"
"$pindrel" --cgb --map --flips "--rom=$scratch/colour.gb" "$scratch/colour.ppm" colour_tiles ||
    fail "pindrel --cgb --rom"
[ "$(od -An -tx1 -j 0x143 -N1 "$scratch/colour.gb" | tr -d ' ')" = 80 ] || fail "not flagged for the Game Boy Color"
shows "$scratch/colour.gb" CGB 60 "$scratch/colour.ppm" colours 0 0
top() { # top IN OUT ROWS: a PPM's or PGM's first ROWS rows
    local magic bytes
    magic=$(head -c 2 "$1")
    bytes=$([ "$magic" = P6 ] && echo 3 || echo 1)
    { printf '%s\n160 %d\n255\n' "$magic" "$3"; head -c $((15 + 160 * bytes * $3)) "$1" | tail -c $((160 * bytes * $3)); } >"$2"
}
top "$scratch/colour.ppm" "$scratch/sky.ppm" 32
top "$scratch/colour-shades.pgm" "$scratch/sky-shades.pgm" 32
"$pindrel" --cgb --map "--rom=$scratch/sky.gb" "$scratch/sky.ppm" sky_tiles || fail "pindrel --cgb --rom, sky"
shows "$scratch/sky.gb" DMG 60 "$scratch/sky-shades.pgm" shades 0 0
shows "$scratch/sky.gb" CGB 60 "$scratch/sky.ppm" colours 0 0
# From a palette base: the attributes name palettes from 5, where the ROM loads them.
"$pindrel" --cgb --map --palette-base=5 "--rom=$scratch/sky5.gb" "$scratch/sky.ppm" sky_tiles ||
    fail "pindrel --cgb --palette-base --rom"
shows "$scratch/sky5.gb" CGB 60 "$scratch/sky.ppm" colours 0 0

# Tiles each its own, in colour: tile n (in reading order) its number's bits in blue on white.
write_numbered() { # write_numbered OUT WIDTH HEIGHT
    printf 'P6\n%d %d\n255\n' "$2" "$3" >"$1"
    LC_ALL=C awk -v w="$2" -v h="$3" 'BEGIN {
        for (y = 0; y < h; y++)
            for (x = 0; x < w; x++) {
                n = int(y / 8) * (w / 8) + int(x / 8)
                bit = int(n / (2 ^ ((x % 8 + 8 * (y % 8)) % 10))) % 2
                printf "%s", bit ? sprintf("%c%c%c", 16, 64, 200) : sprintf("%c%c%c", 255, 255, 255)
            }
    }' >>"$1"
}
# 200 of them from tile 100: bank 0 holds 156 (100 to 255), bank 1 the other 44, from 0.
write_numbered "$scratch/numbered.ppm" 160 80
"$pindrel" --cgb --map --first-tile=100 "--rom=$scratch/numbered.gb" "$scratch/numbered.ppm" n ||
    fail "pindrel --cgb --map --first-tile=100 --rom"
shows "$scratch/numbered.gb" CGB 30 "$scratch/numbered.ppm" colours 0 0
# 512 without a map, in a grid of 32: tile 256, the first of bank 1, at the start of row 8.
write_numbered "$scratch/grid.ppm" 256 128
"$pindrel" --cgb "--rom=$scratch/grid.gb" "$scratch/grid.ppm" g || fail "pindrel --cgb --rom, 512 tiles"
shows "$scratch/grid.gb" CGB 60 "$scratch/grid.ppm" colours 0 0 160 128 0 0

# The tiles without a map: in a grid of the picture's width, in the array's order.
write_kinds "$scratch/small.pgm" 96 64
"$pindrel" "--rom=$scratch/small.gb" "$scratch/small.pgm" small_tiles || fail "pindrel --rom, tiles"
shows "$scratch/small.gb" DMG 20 "$scratch/small.pgm" shades 0 0

# A sprite sheet of three frames: frame 0 with its pivot at the screen's centre; A shows frame 1
# (and stops them); left alone, they go a frame each 16; the d-pad moves them. Colour 0 is not
# drawn: the blank shows.
write_kinds "$scratch/sheet.pgm" 48 16
"$pindrel" --metasprites=16x16 --pivot=0,0 "--rom=$scratch/sheet.gb" "$scratch/sheet.pgm" walk ||
    fail "pindrel --metasprites --rom"
shows "$scratch/sheet.gb" DMG 10 "$scratch/sheet.pgm" shades 0 0 16 16 80 72
shows "$scratch/sheet.gb" DMG "10 1:a 5" "$scratch/sheet.pgm" shades 16 0 16 16 80 72
shows "$scratch/sheet.gb" DMG "10 1:a 1 1:a 1 1:b 40" "$scratch/sheet.pgm" shades 16 0 16 16 80 72
shows "$scratch/sheet.gb" DMG 42 "$scratch/sheet.pgm" shades 32 0 16 16 80 72
shows "$scratch/sheet.gb" DMG "10 1:a 20:r 10:u 5" "$scratch/sheet.pgm" shades 16 0 16 16 100 62

# A colour sheet of four frames: white the brightest colour of every tile (colour 0, not drawn,
# as the blank is white), each tile's three others from one of two palettes; frame 1 after A.
printf 'P6\n128 32\n255\n' >"$scratch/colour-sheet.ppm"
LC_ALL=C awk 'BEGIN {
    split("31,31,31 28,10,10 18,4,4 6,0,0", red, " ")
    split("31,31,31 10,24,28 4,12,20 0,2,8", blue, " ")
    for (y = 0; y < 32; y++)
        for (x = 0; x < 128; x++) {
            t = int(x / 8) + int(y / 8) * 16
            k = 1 + ((x * 3 + y * 5 + int(x / 32) * 7) % 9) % 4
            c = (t % 3 == 0) ? blue[k] : red[k]
            split(c, rgb, ",")
            for (i = 1; i <= 3; i++) printf "%c", rgb[i] * 8 + int(rgb[i] / 4)
        }
}' >>"$scratch/colour-sheet.ppm"
"$pindrel" --cgb --metasprites=32x32 --pivot=0,0 --flips "--rom=$scratch/colour-sheet.gb" \
    "$scratch/colour-sheet.ppm" dancer || fail "pindrel --cgb --metasprites --rom"
shows "$scratch/colour-sheet.gb" CGB 10 "$scratch/colour-sheet.ppm" colours 0 0 32 32 80 72
shows "$scratch/colour-sheet.gb" CGB "10 1:a 5" "$scratch/colour-sheet.ppm" colours 32 0 32 32 80 72
shows "$scratch/colour-sheet.gb" CGB 42 "$scratch/colour-sheet.ppm" colours 64 0 32 32 80 72

# Data past 32 KB (a map of 128 x 128 cells): a banked cartridge (an MBC5's, of 64 KB), whose far
# cells are read from the banks past the first.
write_kinds "$scratch/big.pgm" 1024 1024
"$pindrel" --map "--rom=$scratch/big.gb" "$scratch/big.pgm" big_tiles || fail "pindrel --rom, big"
[ "$(od -An -tx1 -j 0x147 -N2 "$scratch/big.gb" | tr -d ' ')" = 1901 ] ||
    fail "not an MBC5's cartridge of 64 KB: $(od -An -tx1 -j 0x147 -N2 "$scratch/big.gb")"
[ "$(stat -c %s "$scratch/big.gb")" = 65536 ] || fail "the banked ROM is not 64 KB"
shows "$scratch/big.gb" DMG "10 1100:rd 30" "$scratch/big.pgm" shades 864 880
shows "$scratch/big.gb" DMG "10 1100:rd 300:l 200:u 30" "$scratch/big.pgm" shades 564 680

# A game: the sheet, the colour scene, the tiles in a grid and the big scene, in that order.
# Each screen is its own ROM's, after as many presses of Select; the last comes round to the
# first. On a Game Boy the colour scene is in greys; on a Game Boy Color the grey screens too.
same_screen() { # same_screen MODEL GAME_SCRIPT ROM ROM_SCRIPT: the game shows what ROM shows
    "$run_rom" "$scratch/game.gb" "$1" "$2" "$scratch/game.ppm" || fail "the game does not run on $1"
    "$run_rom" "$3" "$1" "$4" "$scratch/one.ppm" || fail "$3 does not run on $1"
    cmp -s "$scratch/game.ppm" "$scratch/one.ppm" ||
        fail "the game on $1 after \"$2\" is not $(basename "$3")'s screen after \"$4\""
}
"$game_rom" "$scratch/game.gb" GAME "$scratch/sheet.gb" "$scratch/colour.gb" "$scratch/small.gb" \
    "$scratch/big.gb" || fail "game_rom"
[ "$(od -An -tx1 -j 0x143 -N1 "$scratch/game.gb" | tr -d ' ')" = 80 ] ||
    fail "a game with a colour screen is not flagged for colour"
# (a screen takes some frames to load, while no button is read: each waits 60 before Select)
same_screen DMG 10 "$scratch/sheet.gb" 10
same_screen DMG "10 1:a 5" "$scratch/sheet.gb" "10 1:a 5"
same_screen DMG "10 1:a 50 1:s 60" "$scratch/colour.gb" 60
same_screen DMG "60 1:s 60 1:s 60" "$scratch/small.gb" 60
same_screen DMG "60 1:s 60 1:s 60 1:s 10 1100:rd 300:l 200:u 30" "$scratch/big.gb" \
    "10 1100:rd 300:l 200:u 30"
same_screen DMG "60 1:s 60 1:s 60 1:s 60 1:s 10" "$scratch/sheet.gb" 10
same_screen CGB "60 1:s 60" "$scratch/colour.gb" 60
shows "$scratch/game.gb" CGB "60 1:s 60 1:s 60 1:s 60" "$scratch/big.pgm" shades 0 0
shows "$scratch/game.gb" CGB 10 "$scratch/sheet.pgm" shades 0 0 16 16 80 72

echo "mGBA: every ROM's screen is the picture it should show"
