#!/usr/bin/env bash
# Installs into a scratch prefix, runs the installed tool and checks the manual page.
#   install.sh BUILD_DIR EXAMPLE_IMAGE
source "$(dirname "$0")/common.sh"
build=$1
example=$2
need groff

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
(cd "$scratch/prefix" && find . -type f | sort) >"$scratch/installed"
printf './bin/pindrel\n./share/man/man1/pindrel.1\n' | diff - "$scratch/installed" ||
    fail "installed files differ"

"$scratch/prefix/bin/pindrel" "$example" flower_tiles >"$scratch/out" || fail "installed tool failed"
head -1 "$scratch/out" | grep -qx 'const unsigned char flower_tiles\[\] = {' ||
    fail "installed tool printed $(head -1 "$scratch/out")"

page="$scratch/prefix/share/man/man1/pindrel.1"
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
# The page documents every message the tool can print.
for message in 'Unable to open file' 'Image width is not a multiple of 8' \
    'Image height is not a multiple of 8' 'The image has more than 4 colors' \
    'Unable to write the output' 'Unable to sandbox the image decoder on this system'; do
    grep -q "$message" "$page" || fail "the page does not mention: $message"
done
echo "installed bin/pindrel and share/man/man1/pindrel.1; groff -man -ww: no warnings"
