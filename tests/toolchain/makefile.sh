#!/usr/bin/env bash
# The README's GBDK rules and program, run as a project would run them:
#   - the pattern rule builds a tile source per image, each array with a C name; a failed
#     conversion stops make and leaves the old source as it was, and nothing beside it;
#   - the scene rule makes NAME.c and NAME.h together;
#   - the README's program, built with SDCC from the header alone and linked with the scene's
#     source, compiled on its own, with no warning.
#   makefile.sh PINDREL README
source "$(dirname "$0")/common.sh"
pindrel="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
readme=$2
need make
need sdcc

# The README's blocks, as they are: its make blocks in order, and the C block that includes
# the scene's header.
block() { # block LANGUAGE N
    awk -v lang="$1" -v n="$2" '
        $0 == "```" lang { inside = 1; k++; next }
        /^```$/ && inside { inside = 0; if (k == n) exit; next }
        inside && k == n' "$readme"
}
sprites_rule=$(block make 1)
scene_rule=$(block make 2)
program=$(awk '/^```c$/ { inside = 1; text = ""; next }
    /^```$/ && inside { inside = 0; if (text ~ /res\/title\.h/) { printf "%s", text; exit } next }
    inside { text = text $0 "\n" }' "$readme")
[ -n "$sprites_rule" ] && [ -n "$scene_rule" ] || fail "the README lacks its two make blocks"
[ -n "$program" ] || fail "the README lacks the program that includes res/title.h"

mkdir -p "$scratch/bin" "$scratch/res"
ln -s "$pindrel" "$scratch/bin/pindrel"
# The rules take .png files; the decoder goes by content, so PGM bytes serve.
write_pgm 16 8 "$scratch/res/hero.png"
write_pgm 40 24 "$scratch/res/my-level.png"
write_pgm 160 144 "$scratch/res/title.png"
printf '%s\n\n%s\n' "$sprites_rule" "$scene_rule" >"$scratch/Makefile"

cd "$scratch"
export PATH="$scratch/bin:$PATH"
make -s res/hero_tiles.c res/my-level_tiles.c || fail "make failed on the sprites"
for name in hero my-level; do
    pindrel "res/$name.png" "${name//-/_}_tiles" | cmp - "res/${name}_tiles.c" ||
        fail "res/${name}_tiles.c differs from the tool's output"
done
# Each a C source a compiler takes.
need cc
printf '#include "res/hero_tiles.c"\n#include "res/my-level_tiles.c"\nint main(void) { return sizeof hero_tiles + sizeof my_level_tiles == 0; }\n' >main.c
cc -std=c99 -Wall -Werror -o main main.c || fail "the tile sources do not compile"

# Five greys: the conversion fails, so must make; the old source stays, and nothing else comes.
cp res/hero_tiles.c hero_before.c
printf 'P5\n8 8\n255\n' >res/hero.png
for i in $(seq 64); do printf "\\$(printf '%03o' $((i % 5 * 50)))"; done >>res/hero.png
touch -d '+1 minute' res/hero.png
if make -s res/hero_tiles.c 2>"$scratch/make.err"; then
    fail "make succeeded on a five-grey image"
fi
grep -q 'more than 4 colors' "$scratch/make.err" || fail "no message: $(cat "$scratch/make.err")"
cmp -s res/hero_tiles.c hero_before.c || fail "the failed conversion changed res/hero_tiles.c"
ls -a res | grep -v -x -e . -e .. -e 'hero.png' -e 'hero_tiles.c' -e 'my-level.png' \
    -e 'my-level_tiles.c' -e 'title.png' && fail "stray files in res/"

# The scene: both files from one rule, then the README's program from the header alone.
make -s res/title.c || fail "make failed on the scene"
[ -s res/title.c ] && [ -s res/title.h ] || fail "the scene rule did not make both files"
mkdir -p gb
cat >gb/gb.h <<'H'
/* GBDK's own declarations of what the program uses. */
#include <stdint.h>
void set_bkg_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data);
void set_bkg_tiles(uint8_t x, uint8_t y, uint8_t w, uint8_t h, const uint8_t *tiles);
#define SHOW_BKG
H
printf '%s' "$program" >game.c
printf '#include <stdint.h>\nvoid set_bkg_data(uint8_t a, uint8_t b, const uint8_t *c) { (void)a; (void)b; (void)c; }\nvoid set_bkg_tiles(uint8_t a, uint8_t b, uint8_t c, uint8_t d, const uint8_t *e) { (void)a; (void)b; (void)c; (void)d; (void)e; }\n' >stand_ins.c
for source in game.c res/title.c stand_ins.c; do
    sdcc -msm83 -I. -c "$source" -o "$(basename "${source%.c}").rel" 2>warnings ||
        fail "sdcc rejected $source: $(cat warnings)"
    [ ! -s warnings ] || fail "sdcc warned on $source: $(cat warnings)"
done
sdcc -msm83 game.rel title.rel stand_ins.rel -o game.ihx 2>warnings ||
    fail "the README's program does not link: $(cat warnings)"
# The same scene by the README's rule for make before 4.3: a pattern rule's targets together.
old_rule=$(awk '
    $0 == "```make" { inside = 1; text = ""; next }
    /^```$/ && inside { inside = 0; if (text ~ /^res\/%\.c res\/%\.h: /) { printf "%s", text; exit } next }
    inside { text = text $0 "\n" }' "$readme")
[ -n "$old_rule" ] || fail "the README lacks the rule for make before 4.3"
mkdir -p old/res
cp res/title.png old/res/
printf 'PINDREL ?= pindrel\n%s\nres/title.c res/title.h: PINDREL_OPTIONS = --map\n' "$old_rule" >old/Makefile
(cd old && make -s res/title.c) || fail "make failed on the rule for make before 4.3"
cmp -s old/res/title.c res/title.c && cmp -s old/res/title.h res/title.h ||
    fail "the rule for make before 4.3 made other files"

# The game, by the README's rule, with GBDK's own lcc where there is one.
if [ -n "${GBDK_HOME:-}" ] && [ -x "$GBDK_HOME/bin/lcc" ]; then
    game_rule=$(awk '
        $0 == "```make" { inside = 1; text = ""; next }
        /^```$/ && inside { inside = 0; if (text ~ /title\.gb:/) { printf "%s", text; exit } next }
        inside { text = text $0 "\n" }' "$readme")
    [ -n "$game_rule" ] || fail "the README lacks the rule that builds the game"
    mkdir -p game/res
    cp res/title.c res/title.h game/res/
    printf '%s' "$program" >game/main.c
    printf '%s\n' "$game_rule" >game/Makefile
    (cd game && make -s title.gb LCC="$GBDK_HOME/bin/lcc --sdccbindir=$(dirname "$(command -v sdcc)")/") ||
        fail "make failed on the game"
    [ "$(stat -c %s game/title.gb)" = 32768 ] || fail "the game is not a 32 KB ROM"
    built_game="; the game built by its rule with GBDK's lcc"
fi
echo "make: the sprites' sources built, a five-grey image failed the build and left the old source; the scene's source and header built together, by either rule; the README's program built from them${built_game:-}"
