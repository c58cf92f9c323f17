#!/usr/bin/env bash
# The README's programs built as a GBDK user builds them, and run: each C block of the README
# that says its `// pindrel ...` and `// lcc ...` commands is taken as it stands, its assets made
# by its pindrel command (from pictures drawn here), the program built into a ROM by GBDK's own
# lcc (GBDK_HOME, as GBDK users set it) with the README's own flags, and the ROM run in mGBA's
# core (run_rom, on a Game Boy Color where the ROM is flagged for one), its screen compared pixel
# by pixel with the picture (screen_check). Where GBDK is not there, the test is skipped, saying
# so; under CI (PINDREL_CI set), it fails instead. With SCREENS=FOLDER, each screen and the
# picture it is compared with are kept there (PPM), named for the program.
#   gbdk.sh PINDREL RUN_ROM SCREEN_CHECK README
source "$(dirname "$0")/../toolchain/common.sh"
pindrel=$1
run_rom=$2
screen_check=$3
readme=$4
need sdcc
if [ -z "${GBDK_HOME:-}" ] || [ ! -x "$GBDK_HOME/bin/lcc" ]; then
    [ -z "${PINDREL_CI:-}" ] || fail "GBDK_HOME names no GBDK (${GBDK_HOME:-unset}): CI builds the README's programs with it"
    echo "SKIPPED: GBDK is not there (GBDK_HOME=${GBDK_HOME:-unset}): the README's programs are not built" >&2
    exit 77
fi
lcc=("$GBDK_HOME/bin/lcc" --sdccbindir="$(dirname "$(command -v sdcc)")/")

# A 160 x 144 scene of a level, 512 pixels wide (64 cells), of 64 kinds of tile.
write_level() { # write_level OUT
    printf 'P5\n512 144\n255\n' >"$1"
    LC_ALL=C awk 'BEGIN {
        split("255 170 85 0", grey, " ")
        for (y = 0; y < 144; y++)
            for (x = 0; x < 512; x++) {
                kind = (int(x / 8) * 7 + int(y / 8) * 3) % 64
                bit = int(kind / (2 ^ ((x % 8 + y % 8) % 6))) % 2
                printf "%c", grey[1 + bit + ((x % 8) * (y % 8) % 3 == 0 ? 2 : 0)]
            }
    }' >>"$1"
}
# A sheet of two 32 x 32 frames in four greys: a head (brightest outside it, colour 0), its
# mirror beside it.
write_head() { # write_head OUT
    printf 'P5\n64 32\n255\n' >"$1"
    LC_ALL=C awk 'BEGIN {
        split("255 170 85 0", grey, " ")
        for (y = 0; y < 32; y++)
            for (x = 0; x < 64; x++) {
                fx = x < 32 ? x : 63 - x
                dx = fx - 13; dy = y - 15; r2 = dx * dx + dy * dy
                g = r2 > 150 ? 1 : r2 > 110 ? 4 : ((fx + 2 * y) % 7 == 0 ? 2 : 3)
                printf "%c", grey[g]
            }
    }' >>"$1"
}
# A sheet of two 16 x 16 frames in colour on a background of magenta (#FF00FF), 3 colours a
# tile besides it; and the first frame as a Game Boy Color shows it, on white.
write_colour_sprite() { # write_colour_sprite OUT SHOWN
    printf 'P6\n32 16\n255\n' >"$1"
    printf 'P6\n16 16\n255\n' >"$2"
    LC_ALL=C awk -v shown="$2" 'BEGIN {
        split("248,200,40 200,64,24 40,24,120", ink, " ")
        for (y = 0; y < 16; y++)
            for (x = 0; x < 32; x++) {
                fx = x % 16; dx = fx - 8; dy = y - 8
                inside = dx * dx + dy * dy < 40
                c = inside ? ink[1 + (fx + y + int(x / 16)) % 3] : "255,0,255"
                split(c, rgb, ",")
                for (k = 1; k <= 3; k++) printf "%c", rgb[k]
                if (x < 16)
                    for (k = 1; k <= 3; k++) printf "%c", inside ? rgb[k] : 255 >>shown
            }
    }' >>"$1"
}

shows() { # shows ROM MODEL SCRIPT EXPECTED MODE X Y [W H PX PY]: the screen is the picture
    local rom=$1 model=$2 script=$3
    shift 3
    "$run_rom" "$rom" "$model" "$script" "$scratch/screen.ppm" || fail "$rom does not run on $model"
    if [ -n "${SCREENS:-}" ]; then
        mkdir -p "$SCREENS"
        cp "$scratch/screen.ppm" "$SCREENS/$kind-screen-${script// /_}.ppm"
        cp "$1" "$SCREENS/$kind-picture.${1##*.}"
    fi
    "$screen_check" "$scratch/screen.ppm" "$@" >"$scratch/wrong" ||
        fail "$(basename "$rom") on $model after \"$script\": $(cat "$scratch/wrong") pixels unlike $(basename "$1") ($*)"
}

# Every C block with both commands, one a file, in order.
awk -v dir="$scratch/programs" '
    BEGIN { system("mkdir -p " dir) }
    /^```c$/ { inside = 1; text = ""; next }
    /^```$/ && inside {
        inside = 0
        if (text ~ /^\/\/ pindrel [^\n]*\n\/\/ lcc /) { n++; printf "%s", text > (dir "/" n ".c"); close(dir "/" n ".c") }
        next
    }
    inside { text = text $0 "\n" }' "$readme"
programs=("$scratch"/programs/*.c)
[ -e "${programs[0]}" ] || fail "the README has no program with its pindrel and lcc commands"

built=0
kinds=""
for program in "${programs[@]}"; do
    pindrel_words=$(sed -n '1s|^// pindrel ||p' "$program")
    lcc_words=$(sed -n '2s|^// lcc ||p' "$program")
    dir="$scratch/game-$(basename "$program" .c)"
    mkdir -p "$dir/res"
    image=${pindrel_words##* }
    # The picture its command converts, and what the ROM shows of it.
    case "$pindrel_words" in
    *--cgb*--map*) kind=colour-scene; write_colour_scene "$dir/$image" ;;
    *--cgb*--metasprites*) kind=colour-sprite; write_colour_sprite "$dir/$image" "$dir/shown.ppm" ;;
    *--metasprites*) kind=sprite; write_head "$dir/$image" ;;
    *--bank=*) kind=banked; write_scene "$dir/$image" 255 170 85 0 ;;
    *level*) kind=level; write_level "$dir/$image" ;;
    *) kind=scene; write_scene "$dir/$image" 255 170 85 0 ;;
    esac
    # shellcheck disable=SC2086 # the commands' words
    (cd "$dir" && "$pindrel" $pindrel_words) || fail "the README's command: pindrel $pindrel_words"
    cp "$program" "$dir/main.c"
    # shellcheck disable=SC2086
    (cd "$dir" && "${lcc[@]}" $lcc_words >"$scratch/lcc.out" 2>&1) ||
        fail "lcc $lcc_words failed for the $kind program: $(cat "$scratch/lcc.out")"
    rom="$dir/$(printf '%s\n' $lcc_words | sed -n '/^-o$/{n;p;}')"
    [ -s "$rom" ] || fail "lcc $lcc_words made no ROM"
    model=DMG
    case "$lcc_words" in *-Wm-y[Cc]*) model=CGB ;; esac
    flag=$(od -An -tx1 -j 0x143 -N1 "$rom" | tr -d ' ')
    [ "$model" = DMG ] || [ "$flag" = c0 ] || [ "$flag" = 80 ] ||
        fail "the $kind ROM is not flagged for the Game Boy Color ($flag)"
    case "$kind" in
    scene) shows "$rom" "$model" 30 "$dir/$image" shades 0 0 ;;
    banked)
        [ "$(od -An -tx1 -j 0x147 -N1 "$rom" | tr -d ' ')" = 19 ] || fail "the banked ROM is not an MBC5's"
        shows "$rom" "$model" 30 "$dir/$image" shades 0 0 ;;
    colour-scene) shows "$rom" "$model" 30 "$dir/$image" colours 0 0 ;;
    sprite) # the first frame, its pivot (its centre) at the screen's (80, 72)
        shows "$rom" "$model" 30 "$dir/$image" shades 0 0 32 32 64 56 ;;
    colour-sprite) shows "$rom" "$model" 30 "$dir/shown.ppm" colours 0 0 16 16 72 64 ;;
    level) # scrolled by the d-pad, a pixel a frame, past the background's 32 columns
        shows "$rom" "$model" 30 "$dir/$image" shades 0 0
        shows "$rom" "$model" "30 300:r 10" "$dir/$image" shades 300 0 ;;
    esac
    built=$((built + 1))
    kinds="$kinds $kind"
done
for kind in scene banked colour-scene sprite colour-sprite level; do
    [[ " $kinds " == *" $kind "* ]] || fail "the README has no $kind program with its commands"
done
echo "GBDK's lcc built the README's $built programs ($kinds ), each ROM's screen the picture in mGBA"
