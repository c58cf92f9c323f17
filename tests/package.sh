#!/usr/bin/env bash
# The release packages hold what they should, and the binary each holds converts the bundled
# example exactly as the tool built here does.
#   package.sh DIST_DIR EXPECTED_OUTPUT
source "$(dirname "$0")/toolchain/common.sh"
dist=$1
expected=$2
root="$(cd "$(dirname "$0")/.." && pwd)"
example="$root/examples/flower.png"
need lintian
need wine

# The names in FOLDER, sorted, must be exactly the rest of the arguments.
expect_listing() {
    local folder=$1
    shift
    local found
    found=$(cd "$folder" && ls | LC_ALL=C sort | tr '\n' ' ')
    [ "$found" = "$* " ] || fail "$(basename "$folder") holds: $found"
}

need npm
deb=$(ls "$dist"/pindrel_*_amd64.deb)
tarball=$(ls "$dist"/pindrel-*-linux-x86_64.tar.gz)
zipfile=$(ls "$dist"/pindrel-*-windows-x86_64.zip)
npm_tarball=$(ls "$dist"/pindrel-*.tgz)
web_zip=$(ls "$dist"/pindrel-*-web.zip)

# Every member of every archive has the mode a release gives it, whatever the builder's umask:
# folders and programs 0755, other files 0644, so that any user can read them.
expect_modes() {
    local what=$1 bad
    bad=$(grep -v -E '^(drwxr-xr-x|-rwxr-xr-x|-rw-r--r--) ' || true)
    [ -z "$bad" ] || fail "$what holds members of other modes: $bad"
}
dpkg-deb -c "$deb" | expect_modes "the .deb"
tar -tvzf "$tarball" | expect_modes "the Linux archive"
tar -tvzf "$npm_tarball" | expect_modes "the npm package"
for zip in "$zipfile" "$web_zip"; do
    zipinfo "$zip" | sed 1,2d | sed '$d' | expect_modes "$(basename "$zip")"
done

# The checksums are the files'.
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"

# The Debian package: its files, no dependency beyond the C library, no lintian error, and
# its binary runs.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$scratch/deb-files"
printf '%s\n' ./usr/bin/pindrel ./usr/share/doc/pindrel/changelog.gz \
    ./usr/share/doc/pindrel/copyright ./usr/share/man/man1/pindrel.1.gz |
    diff - "$scratch/deb-files" || fail "the .deb holds other files"
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" =~ ^libc6(\ \(\>=\ [0-9.]+\))?$ ]] || fail "the .deb depends on: $depends"
lintian --no-tag-display-limit "$deb" >"$scratch/lintian" 2>&1 || true
if grep -q '^E:' "$scratch/lintian"; then fail "lintian: $(grep '^E:' "$scratch/lintian")"; fi
dpkg-deb -x "$deb" "$scratch/deb"
"$scratch/deb/usr/bin/pindrel" "$example" flower_tiles | cmp - "$expected" ||
    fail "the .deb's binary converts differently"

# The Linux archive: one folder; a binary with no interpreter and no shared library.
tar -C "$scratch" -xzf "$tarball"
folder="$scratch/$(basename "$tarball" .tar.gz)"
expect_listing "$folder" LICENSE README.md THIRD-PARTY-NOTICES.txt pindrel pindrel.1
readelf -l "$folder/pindrel" | grep -q 'INTERP' && fail "the archive's binary needs a loader"
readelf -d "$folder/pindrel" | grep -q 'NEEDED' && fail "the archive's binary needs shared libraries"
env -i "$folder/pindrel" "$example" flower_tiles | cmp - "$expected" ||
    fail "the archive's binary converts differently"

# The Windows archive: one folder; only Windows' own DLLs; under Wine, the same bytes.
unzip -q "$zipfile" -d "$scratch/zip"
folder="$scratch/zip/$(basename "$zipfile" .zip)"
expect_listing "$folder" LICENSE.txt README.md THIRD-PARTY-NOTICES.txt pindrel-manual.txt pindrel.exe
x86_64-w64-mingw32-objdump -p "$folder/pindrel.exe" | sed -n 's/^\tDLL Name: //p' | sort >"$scratch/dlls"
grep -v -x -i -e KERNEL32.dll -e msvcrt.dll -e SHELL32.dll "$scratch/dlls" &&
    fail "pindrel.exe needs DLLs beyond Windows' own"
grep -q 'Unable to open file' "$folder/pindrel-manual.txt" || fail "the manual's text is missing"
export HOME="$scratch/wine-home" WINEPREFIX="$scratch/wine-prefix" WINEDEBUG=-all
mkdir -p "$HOME"
wine "$folder/pindrel.exe" "$example" flower_tiles </dev/null 2>"$scratch/wine-err" | cmp - "$expected" ||
    fail "pindrel.exe converts differently: $(cat "$scratch/wine-err")"
wineserver -k 2>/dev/null || true

# The npm package: its files; installed with no network, it converts as the native tool does.
tar -tzf "$npm_tarball" | sort | tr '\n' ' ' >"$scratch/npm-files"
[ "$(cat "$scratch/npm-files")" = "package/LICENSE package/README.md package/THIRD-PARTY-NOTICES.txt package/bin/pindrel.js package/convert.wasm package/lib/client.d.ts package/lib/host.js package/lib/index.d.ts package/lib/index.js package/lib/index.mjs package/lib/vite.d.mts package/lib/vite.mjs package/lib/watch.js package/lib/watch_state.js package/package.json package/pindrel.wasm " ] ||
    fail "the npm package holds: $(cat "$scratch/npm-files")"
npm install --global --offline --no-audit --no-fund --prefix "$scratch/npm" "$npm_tarball" >/dev/null 2>&1 ||
    fail "the npm package does not install offline"
env -i PATH=/usr/bin:/bin "$scratch/npm/bin/pindrel" "$example" flower_tiles 2>"$scratch/npm-err" |
    cmp - "$expected" || fail "the npm package converts differently: $(cat "$scratch/npm-err")"

# The web page: one folder of plain files, the page's own and its two modules.
unzip -q "$web_zip" -d "$scratch/web"
expect_listing "$scratch/web/$(basename "$web_zip" .zip)" LICENSE THIRD-PARTY-NOTICES.txt _headers \
    actions.js chart.js colour.js convert.js derive.js draw.js fflate.js flower.png host.js \
    index.html list-actions.js main.js mend-actions.js mend-colours.js mend.js mending.js names.js \
    output-actions.js page.css pindrel.wasm png.js render-list.js render-refusal.js \
    render-result.js render-viewer.js render.js run.js sprites.js store.js tiles.js \
    view.js viewer-actions.js

# The README's steps to try the page: unzipped, the named folder holds it.
version_web=$(basename "$web_zip" .zip)
grep -q -x "unzip ${version_web}.zip" "$root/README.md" && grep -q -x "cd ${version_web}" "$root/README.md" ||
    fail "the README's steps do not unzip and enter ${version_web}"
(cd "$scratch/web" && [ -f "$version_web/index.html" ]) || fail "${version_web}/ holds no index.html"

# Every package names the decoder it carries, the one this build compiled.
decoder="The image decoder compiled into these binaries: stb_image $(cat "$root/build/stb-version"),"
for notices in "$scratch/deb/usr/share/doc/pindrel/copyright" \
    "$scratch/$(basename "$tarball" .tar.gz)/THIRD-PARTY-NOTICES.txt" \
    "$scratch/zip/$(basename "$zipfile" .zip)/THIRD-PARTY-NOTICES.txt" \
    "$scratch/npm/lib/node_modules/pindrel/THIRD-PARTY-NOTICES.txt" \
    "$scratch/web/$(basename "$web_zip" .zip)/THIRD-PARTY-NOTICES.txt"; do
    grep -q -F "$decoder" "$notices" || fail "$notices does not name the decoder"
done

# No binary holds the folder it was built in.
for binary in "$scratch/deb/usr/bin/pindrel" "$scratch/$(basename "$tarball" .tar.gz)/pindrel" \
    "$scratch/zip/$(basename "$zipfile" .zip)/pindrel.exe" "$scratch/npm/lib/node_modules/pindrel/pindrel.wasm"; do
    grep -q -a -F "$root" "$binary" && fail "$binary holds the build's folder, $root"
done

# The same files from a copy of the tree in another folder, in another time zone and locale,
# and with another umask.
copy="$scratch/copy"
mkdir -p "$copy"
(cd "$root" && git ls-files -z | xargs -0 cp --parents -t "$copy")
(umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
    SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)" "$copy/scripts/package" >/dev/null)
diff "$dist/SHA256SUMS" "$copy/dist/SHA256SUMS" >"$scratch/sums-diff" ||
    fail "a second build of the packages differs: $(cat "$scratch/sums-diff")"
echo "packages: the .deb (lintian: no errors), the static archive, the Windows zip, the npm package and the web page hold what they should, each member readable by all, each naming its decoder; each binary converts the example as this build does; a second build from another folder, under umask 077, another time zone and locale, gives the same bytes"
