#!/usr/bin/env bash
# The array compiles for the Game Boy's CPU with SDCC, the compiler under GBDK, appended to a
# source file as the help text shows: no errors, no warnings.
#   sdcc.sh PINDREL EXAMPLE_IMAGE
source "$(dirname "$0")/common.sh"
pindrel=$1
example=$2
need sdcc

write_pgm 40 24 "$scratch/level.pgm"
for case in "$example flower_tiles" "$scratch/level.pgm level_tiles"; do
    set -- $case
    source_file="$scratch/$2.c"
    echo 'const unsigned char game_version = 1;' >"$source_file"
    "$pindrel" "$1" "$2" >>"$source_file" || fail "pindrel $1"
    sdcc -msm83 -c "$source_file" -o "$scratch/$2.rel" 2>"$scratch/warnings" ||
        fail "sdcc rejected $2: $(cat "$scratch/warnings")"
    [ ! -s "$scratch/warnings" ] || fail "sdcc warned on $2: $(cat "$scratch/warnings")"
    grep -q "_$2" "$scratch/$2.sym" || fail "no symbol _$2 in the object"
done
echo "sdcc -msm83 -c: both arrays compiled, no warnings"
