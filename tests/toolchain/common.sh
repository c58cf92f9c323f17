# Shared by the toolchain tests. Each test runs in a scratch folder of its own.
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

need() {
    command -v "$1" >/dev/null || fail "$1 is not installed (scripts/test installs it)"
}

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# A binary PGM of WIDTH x HEIGHT holding all four greys in a pattern that differs per tile.
write_pgm() {
    local width=$1 height=$2 out=$3
    printf 'P5\n%d %d\n255\n' "$width" "$height" >"$out"
    LC_ALL=C awk -v w="$width" -v h="$height" 'BEGIN {
        split("255 170 85 0", grey, " ")
        for (y = 0; y < h; y++)
            for (x = 0; x < w; x++)
                printf "%c", grey[(int(x / 3) + y + int(x * y / 5)) % 4 + 1]
    }' >>"$out"
}
