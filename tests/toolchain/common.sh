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

# A binary PGM of a 160x144 scene (a sky, ground and a wall of repeated tiles) in the greys
# given, darkest last: four, or two. SCENE_ROWS=N keeps its first N rows of tiles; SCENE_FLIP=1
# turns it upside down, tile row by tile row.
write_scene() { # write_scene OUT GREY...
    local out=$1 rows=${SCENE_ROWS:-18}
    shift
    printf 'P5\n160 %d\n255\n' $((rows * 8)) >"$out"
    LC_ALL=C awk -v greys="$*" -v rows="$rows" -v flip="${SCENE_FLIP:-0}" 'BEGIN {
        n = split(greys, grey, " ")
        for (y = 0; y < rows * 8; y++)
            for (x = 0; x < 160; x++) {
                tx = int(x / 8); ty = int(y / 8)
                if (flip) ty = 17 - ty
                if (ty < 10) g = (tx % 5 == 2 && ty % 4 == 1 && x % 8 > 2 && y % 8 < 3) ? 2 : 1
                else if (ty < 14) g = (x % 8 == 0 || y % 8 == 0) ? 4 : 3
                else g = ((x + y) % 4 == 0) ? 4 : 2
                printf "%c", grey[(g - 1) % n + 1]
            }
    }' >>"$out"
}

# C stand-ins for GBDK's loaders of KIND (bkg or sprite): set_KIND_data and set_KIND_1bpp_data
# copy the tiles into `vram` as the real ones copy into video memory; a 1-bit row is loaded as
# its low plane alone, so that what is drawn back holds the image's own colour numbers.
write_tile_loaders() { # write_tile_loaders KIND
    sed "s/KIND/$1/g" <<'C'
uint8_t vram[256 * 16];
void set_KIND_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data) {
    uint16_t i;
    for (i = 0; i < (uint16_t)nb_tiles * 16; ++i) {
        vram[(uint16_t)first_tile * 16 + i] = data[i];
    }
}
void set_KIND_1bpp_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data) {
    uint16_t i;
    for (i = 0; i < (uint16_t)nb_tiles * 8; ++i) {
        vram[(uint16_t)first_tile * 16 + 2 * i] = data[i];
        vram[(uint16_t)first_tile * 16 + 2 * i + 1] = 0;
    }
}
C
}
