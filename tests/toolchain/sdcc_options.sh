#!/usr/bin/env bash
# Every form the options make compiles for the Game Boy's CPU with SDCC, the compiler under
# GBDK, with no warning. (A program built through a scene's map: sdcc_header.sh.)
#   sdcc_options.sh PINDREL
source "$(dirname "$0")/common.sh"
pindrel=$1
need sdcc

write_scene "$scratch/scene.pgm" 255 170 85 0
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
    "--1bpp --sprites=8x16 DUO" "--1bpp --map DUO" "--greys=0,85,170,255 --map" \
    "--1bpp --greys=0,255 DUO" "--transparent --greys=255,0 DUO"; do
    image="$scratch/scene.pgm"
    case "$options" in *DUO) image="$scratch/duo.pgm"; options=${options% DUO} ;; esac
    n=$((n + 1))
    # shellcheck disable=SC2086 # the options are words
    "$pindrel" $options "$image" "form$n" >"$scratch/form$n.c" || fail "pindrel $options"
    compile "form$n"
done

echo "sdcc -msm83: $n forms compiled with no warning"
