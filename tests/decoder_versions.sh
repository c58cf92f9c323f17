#!/usr/bin/env bash
# Builds of the tool with different versions of the decoder answer alike: every valid image
# the project holds (examples, fixtures, fuzz seeds, benchmark images) gives the same bytes,
# messages and exit status with each. (Each build's own suite holds that a cut file is refused
# or gives the whole file's array.) Damaged copies of the small ones (a few bytes changed) are
# counted where the builds' answers differ, and listed with each build's exit status: a newer
# decoder refuses some damage an older one reads, and the reverse.
#   [ROUNDS=40] [DIFFERENT=FOLDER] decoder_versions.sh PINDREL PINDREL...
source "$(dirname "$0")/toolchain/common.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 2 ] || fail "usage: decoder_versions.sh PINDREL PINDREL..."
tools=("$@")

# Each tool's answers for every file in the folder $1: its output, then its messages and exit
# status, under $scratch/answers/N/.
answer_all() {
    local folder=$1 n=0 tool file status
    rm -rf "$scratch/answers"
    for tool in "${tools[@]}"; do
        mkdir -p "$scratch/answers/$n"
        for file in "$folder"/*; do
            status=0
            "$tool" "$file" tiles >"$scratch/answers/$n/$(basename "$file")" 2>"$scratch/err" || status=$?
            echo "$status" >>"$scratch/err"
            cat "$scratch/err" >>"$scratch/answers/$n/$(basename "$file")"
        done
        n=$((n + 1))
    done
}
# The files of the folder that some tool answers otherwise than the first.
differing() {
    local n
    for n in $(seq 1 $((${#tools[@]} - 1))); do
        diff -rq "$scratch/answers/0" "$scratch/answers/$n" || true
    done | sed -n 's|^Files .*/0/\(.*\) and .* differ$|\1|p' | sort -u
}
statuses() {
    local n
    for n in $(seq 0 $((${#tools[@]} - 1))); do tail -1 "$scratch/answers/$n/$1"; done | tr '\n' ' '
}

# The benchmark images, made by the main build's writer.
"$root/scripts/build" make_bench_image >/dev/null
images="$(bash "$root/bench/make-images" "$scratch/bench")"
small=("$root"/examples/*.png "$root"/tests/fixtures/*.* "$root"/tests/fixtures/gif-screens/* "$root"/tests/fixtures/os2-bmp/* "$root"/fuzz/seeds/*)
mkdir -p "$scratch/valid"
n=0
for file in "${small[@]}" "$root"/tests/fixtures/largest-expansions/* "$images"/*.png "$images"/small/*.png; do
    case "$file" in */reads-unwritten-memory.png) continue ;; esac # damaged, kept for a test
    n=$((n + 1))
    ln -s "$file" "$scratch/valid/$n-$(basename "$file")"
done
answer_all "$scratch/valid"
bad=$(differing)
[ -z "$bad" ] || fail "the builds answer these valid images differently: $bad"

# Damage: in each small image, 1 to 3 bytes changed, at places and to values drawn from a fixed
# seed, ROUNDS times (40).
mkdir -p "$scratch/damaged"
RANDOM=7
for file in "${small[@]}"; do
    case "$file" in */reads-unwritten-memory.png) continue ;; esac
    size=$(stat -c %s "$file")
    for round in $(seq "${ROUNDS:-40}"); do
        copy="$scratch/damaged/$(basename "$file")-$round"
        cp "$file" "$copy"
        changes=$((RANDOM % 3 + 1))
        for _ in $(seq "$changes"); do
            # Drawn here: a subshell (a command's substitution, each side of a pipe) draws from
            # a seed of its own.
            value=$((RANDOM % 256))
            at=$(((RANDOM * 32768 + RANDOM) % size))
            printf "\\x$(printf %02x "$value")" | dd of="$copy" bs=1 seek="$at" conv=notrunc status=none
        done
    done
done
answer_all "$scratch/damaged"
different=$(differing)
echo "decoder versions: $n valid images answered alike by ${#tools[@]} builds; of" \
    "$(ls "$scratch/damaged" | wc -l) damaged copies, $(echo -n "$different" | grep -c .) answered" \
    "differently (exit status by build):"
for file in $different; do
    echo "  $file: $(statuses "$file")"
    # DIFFERENT=FOLDER keeps them, to look into.
    if [ -n "${DIFFERENT:-}" ]; then
        mkdir -p "$DIFFERENT" && cp "$scratch/damaged/$file" "$DIFFERENT/"
    fi
done
