#!/usr/bin/env bash
# Configure takes the stb_image.h versions the pre-scan's table verifies, and no other without
# being told: a header labelled 2.31, or with no version line, is refused with a message
# naming what it found, and taken with -DPINDREL_ACCEPT_UNVERIFIED_STB=ON, which names it too.
#   configure.sh SOURCE_DIR STB_IMAGE_H
source "$(dirname "$0")/toolchain/common.sh"
source_dir=$1
header=$2

# A copy of the header in a folder of its own, its first line as given.
labelled() {
    local folder="$scratch/headers/$1"
    mkdir -p "$folder"
    { printf '%s\n' "$2"; tail -n +2 "$header"; } >"$folder/stb_image.h"
    echo "$folder"
}

# configure NAME FOLDER [OPTIONS...]: configure-only, into $scratch/NAME; its output in NAME.log.
configure() {
    local name=$1 folder=$2
    shift 2
    cmake -S "$source_dir" -B "$scratch/$name" -DBUILD_TESTING=OFF -DPINDREL_BENCHMARKS=OFF \
        -DPINDREL_STB_INCLUDE_DIR="$folder" "$@" >"$scratch/$name.log" 2>&1
}

# Whether configure's log $1 says $2, its lines joined as CMake wraps them.
says() {
    tr '\n' ' ' <"$scratch/$1.log" | tr -s ' ' | grep -qF -- "$2"
}

verified=$(sed -n 's/^    {"\([0-9]*\.[0-9]*\)", .*/\1/p' "$source_dir/src/prescan/decoder_version.h")
[ -n "$verified" ] || fail "no versions in src/prescan/decoder_version.h"
for version in $verified; do
    configure "v$version" "$(labelled "$version" "/* stb_image - v$version - public domain image loader - http://nothings.org/stb")" ||
        fail "$version, verified, is refused: $(cat "$scratch/v$version.log")"
    [ "$(cat "$scratch/v$version/stb-version")" = "$version" ] || fail "$version configured as $(cat "$scratch/v$version/stb-version")"
    says "v$version" "stb_image $version: " || fail "configure does not name $version"
done

unverified() {
    local name=$1 first_line=$2 said=$3 folder
    folder="$(labelled "$name" "$first_line")"
    if configure "$name" "$folder"; then
        fail "$name is taken without the option"
    fi
    says "$name" "$said; pindrel is verified with stb_image $(echo $verified | sed 's/ /, /g')." ||
        fail "$name refused without naming what it found: $(cat "$scratch/$name.log")"
    configure "$name-accepted" "$folder" -DPINDREL_ACCEPT_UNVERIFIED_STB=ON ||
        fail "$name is refused with the option: $(cat "$scratch/$name-accepted.log")"
    says "$name-accepted" "$said, which pindrel is not" || fail "$name taken without a warning"
}
unverified 2.31 "/* stb_image - v2.31 - public domain image loader - http://nothings.org/stb" "is version 2.31"
unverified no-version "/* an image loader */" "has no version line"
[ "$(cat "$scratch/2.31-accepted/stb-version")" = 2.31 ] || fail "2.31 not compiled as 2.31"
echo "configure: verified $(echo $verified), refused 2.31 and a header without a version line"
