#!/usr/bin/env bash
# The GBDK Makefile rule of the README, run by make: it builds the tile sources, each array
# with a C name, and a failed conversion stops make without leaving a half-written file.
#   makefile.sh PINDREL README
source "$(dirname "$0")/common.sh"
pindrel=$1
readme=$2
need make

# The rule exactly as the README shows it: the first make block.
rule=$(awk '/^```make$/ { inside = 1; next } /^```$/ && inside { exit } inside' "$readme")
[ -n "$rule" ] || fail "no make block in the README"

mkdir -p "$scratch/bin" "$scratch/res"
ln -s "$pindrel" "$scratch/bin/pindrel"
write_pgm 16 8 "$scratch/res/hero.png.pgm"
write_pgm 40 24 "$scratch/res/my-level.png.pgm"
# The rule takes .png files; the decoder goes by content, so PGM bytes serve.
mv "$scratch/res/hero.png.pgm" "$scratch/res/hero.png"
mv "$scratch/res/my-level.png.pgm" "$scratch/res/my-level.png"
printf '%s\n' "$rule" >"$scratch/Makefile"

cd "$scratch"
PATH="$scratch/bin:$PATH" make -s res/hero_tiles.c res/my-level_tiles.c || fail "make failed"
for name in hero my-level; do
    "$pindrel" "res/$name.png" "${name//-/_}_tiles" | cmp - "res/${name}_tiles.c" ||
        fail "res/${name}_tiles.c differs from the tool's output"
done
# Each a C source a compiler takes.
need cc
printf '#include "res/hero_tiles.c"\n#include "res/my-level_tiles.c"\nint main(void) { return sizeof hero_tiles + sizeof my_level_tiles == 0; }\n' >main.c
cc -std=c99 -Wall -Werror -o main main.c || fail "the tile sources do not compile"

# Five greys: the conversion fails, so must make, and no target may be left.
printf 'P5\n8 8\n255\n' >res/bad.png
for i in $(seq 64); do printf "\\$(printf '%03o' $((i % 5 * 50)))"; done >>res/bad.png
if PATH="$scratch/bin:$PATH" make -s res/bad_tiles.c 2>"$scratch/make.err"; then
    fail "make succeeded on a five-grey image"
fi
grep -q 'more than 4 colors' "$scratch/make.err" || fail "no message: $(cat "$scratch/make.err")"
[ ! -e res/bad_tiles.c ] || fail "make left res/bad_tiles.c behind"
ls res | grep -v -e '^hero' -e '^my-level' -e '^bad.png$' && fail "stray files in res/"
echo "make: two tile sources built; the five-grey image failed the build and left nothing"
