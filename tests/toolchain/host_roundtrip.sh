#!/usr/bin/env bash
# The array means what it says: compiled by the host C compiler into a program that prints it
# back, its bytes unpack to the brightness ranks of the source pixels.
#   host_roundtrip.sh PINDREL TILE_CHECK EXAMPLE_IMAGE
source "$(dirname "$0")/common.sh"
pindrel=$1
tile_check=$2
example=$3
need cc

write_pgm 40 24 "$scratch/level.pgm"
for image in "$example" "$scratch/level.pgm"; do
    {
        echo '#include <stdio.h>'
        "$pindrel" "$image" tiles || fail "pindrel $image"
        echo 'int main(void) {'
        echo '    size_t i;'
        echo '    for (i = 0; i < sizeof tiles; ++i) printf("%02X\n", tiles[i]);'
        echo '    return 0;'
        echo '}'
    } >"$scratch/print.c"
    cc -std=c99 -pedantic -Wall -Werror "$scratch/print.c" -o "$scratch/print" ||
        fail "cc rejected the array of $image"
    "$scratch/print" >"$scratch/bytes"
    "$tile_check" "$image" <"$scratch/bytes" || fail "tiles of $image differ from its pixels"
done
echo "cc -std=c99 -pedantic -Wall -Werror: arrays compiled, printed back and checked"
