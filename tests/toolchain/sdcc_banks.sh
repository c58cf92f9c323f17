#!/usr/bin/env bash
# Banked sources in SDCC for the Game Boy, with stand-ins for GBDK's bank macros as GBDK defines
# them: each form compiles with no warning, its arrays in the bank asked for (the object file's
# area _CODE_N), as many bytes as its header's declarations take at the sizes of their types (what
# the tool holds to a bank's 16 KB), and its reference recording that bank (___bank_NAME); the
# README's banked program, after the command its comment gives, compiles from the header alone
# and links.
#   sdcc_banks.sh PINDREL README
source "$(dirname "$0")/common.sh"
pindrel="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
readme=$2
need sdcc

mkdir -p "$scratch/res"
write_gbdk_headers "$scratch"
cat >"$scratch/gb/metasprites.h" <<'H'
#ifndef METASPRITES_H
#define METASPRITES_H
#include <stdint.h>
typedef struct metasprite_t { int8_t dy, dx; uint8_t dtile, props; } metasprite_t;
#define METASPR_ITEM(dy, dx, dt, a) {(dy), (dx), (dt), (a)}
#define METASPR_TERM {-128, 0, 0, 0}
#endif
H
printf '#include <stdint.h>\nvolatile uint8_t _current_bank;\nvoid set_bkg_data(uint8_t a, uint8_t b, const uint8_t *c) { (void)a; (void)b; (void)c; }\nvoid set_bkg_tiles(uint8_t a, uint8_t b, uint8_t c, uint8_t d, const uint8_t *e) { (void)a; (void)b; (void)c; (void)d; (void)e; }\n' >"$scratch/stand_ins.c"
write_scene "$scratch/res/title.png" 255 170 85 0
write_pgm 32 16 "$scratch/sheet.pgm"
write_colour_scene "$scratch/colour.ppm"

compile() { # compile FILE.c: with no warning
    (cd "$scratch" && sdcc -msm83 -I. -c "$1" -o "${1%.c}.rel" 2>warnings) ||
        fail "sdcc rejected $1: $(cat "$scratch/warnings")"
    [ ! -s "$scratch/warnings" ] || fail "sdcc warned on $1: $(cat "$scratch/warnings")"
}
# declared_bytes FILE.h: the bytes of the arrays it declares, at the sizes of their types on the
# Game Boy: a byte, a metasprite_t's four, a pointer's two, a palette colour's two.
declared_bytes() {
    sed -n 's/^extern \(.*\) [A-Za-z_0-9]*\[\([0-9]*\)\];$/\1 \2/p' "$1" | awk '
        /^const unsigned char / { n += $NF; next }
        /^const metasprite_t\* const / { n += 2 * $NF; next }
        /^const metasprite_t / { n += 4 * $NF; next }
        /^const palette_color_t / { n += 2 * $NF; next }
        { print "unknown type: " $0 > "/dev/stderr"; exit 1 }
        END { print n }'
}
# in_bank FILE.rel N NAME: the arrays in bank N's area, and NAME's reference its number.
in_bank() {
    grep -Eq "^A _CODE_$2 size [1-9A-F]" "$scratch/$1" || fail "$1: nothing in the area of bank $2"
    grep -q "^S ___bank_$3 Def$(printf '%06X' "$2")\$" "$scratch/$1" ||
        fail "$1: ___bank_$3 is not $2: $(grep ___bank "$scratch/$1")"
}

n=0
for form in "1 --map" "7 --1bpp DUO" "255 --map --first-tile=96" "3 --metasprites=16x16 --flips SHEET" \
    "4 --cgb --map --flips COLOUR" "5 --cgb --metasprites=16x16 SHEET"; do
    read -r bank options <<<"$form"
    image="$scratch/res/title.png"
    case "$options" in
    *DUO) image="$scratch/duo.pgm"; options=${options% DUO}
        printf 'P5\n16 16\n255\n' >"$image"
        LC_ALL=C awk 'BEGIN { for (p = 0; p < 256; p++) printf "%c", (p * 7 % 11 < 5) ? 255 : 0 }' >>"$image" ;;
    *SHEET) image="$scratch/sheet.pgm"; options=${options% SHEET} ;;
    *COLOUR) image="$scratch/colour.ppm"; options=${options% COLOUR} ;;
    esac
    n=$((n + 1))
    # shellcheck disable=SC2086 # the options are words
    "$pindrel" "--bank=$bank" $options "--output=$scratch/form$n.c" "--header=$scratch/form$n.h" \
        "$image" "form${n}_tiles" || fail "pindrel --bank=$bank $options"
    printf '#include "form%s.h"\n#include "form%s.c"\n' "$n" "$n" >"$scratch/both$n.c"
    compile "form$n.c"
    compile "both$n.c"
    in_bank "form$n.rel" "$bank" "form${n}_tiles"
    area=$(sed -n "s/^A _CODE_$bank size \([0-9A-F]*\) .*/\1/p" "$scratch/form$n.rel")
    declared=$(declared_bytes "$scratch/form$n.h")
    [ "$((16#$area))" -eq "$declared" ] ||
        fail "form $n: bank $bank holds $((16#$area)) bytes, the header declares $declared"
done

# The README's program, after the command in its comment.
program=$(awk '/^```c$/ { inside = 1; text = ""; next }
    /^```$/ && inside { inside = 0; if (text ~ /--bank=255/) { printf "%s", text; exit } next }
    inside { text = text $0 "\n" }' "$readme")
[ -n "$program" ] || fail "the README lacks the program that includes a banked header"
command=$(printf '%s\n' "$program" | sed -n 's|^// pindrel \(.*\)$|\1|p')
# shellcheck disable=SC2086 # the command's words
(cd "$scratch" && "$pindrel" $command) || fail "the README's command: pindrel $command"
head -n 1 "$scratch/res/title.c" | grep -qx '#pragma bank 255' || fail "res/title.c does not start with its bank"
printf '%s' "$program" >"$scratch/game.c"
for source in game.c res/title.c stand_ins.c; do
    compile "$source"
done
in_bank res/title.rel 255 title_tiles
(cd "$scratch" && sdcc -msm83 game.rel res/title.rel stand_ins.rel -o game.ihx 2>warnings) ||
    fail "the README's banked program does not link: $(cat "$scratch/warnings")"
echo "sdcc -msm83: $n banked forms and the README's banked program compiled with no warning, each in its bank"
