#!/usr/bin/env bash
# Builds the show for 64-bit Windows on this Debian and packs it as build-win64/morvane-VERSION-win64.zip:
# morvane.exe, morvane-capture.exe, the data, VT.NFO, README.txt and the licences of what the
# programs link. The libraries (zlib, libpng, libxmp, SDL2) are built from Debian's sources with
# MinGW-w64 into build-win64/libraries/ once (scripts/win64-libraries.sh), and linked statically,
# so the programs need no DLL. The data is the native build's (it is the same everywhere).
#
#   scripts/build-win64.sh [NATIVE_BUILD]
#
# NATIVE_BUILD (default build) is configured as ./test.sh does when it is not there, and its data
# built. The cross build goes to build-win64 (WIN64_BUILD=folder for another).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/install-packages.sh
install_missing_packages "${morvane_win64_packages[@]}"

native=$(realpath -m "${1:-build}")
cross=$(realpath -m "${WIN64_BUILD:-build-win64}")
jobs=2
now() { date +%s.%N; }
since() { awk -v from="$1" -v to="$(now)" 'BEGIN { printf "%.1f", to - from }'; }
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log"; echo "build-win64.sh: failed: $* (all of it in $log)" >&2; exit 1; }
}

# ---- The native build's data --------------------------------------------------------------------
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -DMORVANE_WERROR=ON -DMORVANE_TESTS=ON
fi
cmake --build "$native" -j$jobs --target data icons
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$native/CMakeCache.txt")
homepage=$(sed -n 's/^MORVANE_HOMEPAGE:STRING=//p' "$native/CMakeCache.txt")

# ---- The libraries ------------------------------------------------------------------------------
mkdir -p "$cross"
started=$(now)
scripts/win64-libraries.sh "$cross/libraries"
echo "build-win64.sh: the libraries: $(since "$started") s"

# ---- The programs -------------------------------------------------------------------------------
started=$(now)
logged "$cross/configure.log" cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-win64.cmake" \
  -DMORVANE_WIN64_LIBRARIES="$cross/libraries" -DMORVANE_DATA_FROM="$native" -DMORVANE_HOMEPAGE="$homepage" \
  -DMORVANE_WERROR=ON -DMORVANE_TESTS=OFF
logged "$cross/build.log" cmake --build "$cross" -j$jobs --target morvane morvane-capture data
echo "build-win64.sh: the programs: $(since "$started") s"

# ---- The folder ---------------------------------------------------------------------------------
top=morvane-$version-win64
out=$cross/zip/$top
rm -rf "$cross/zip"
mkdir -p "$out/licences"
# Stripped, with the time of the sources in their headers (strip would write its own time there).
epoch=$(scripts/source-date-epoch.sh "$root")
for program in morvane morvane-capture; do
  SOURCE_DATE_EPOCH=$epoch x86_64-w64-mingw32-strip -o "$out/$program.exe" "$cross/$program.exe"
done
cp "$native/vt.dat" "$native/intro.xm" "$native/main.xm" "$out/"
# Windows' own text files: CRLF line ends, which every Windows editor shows as lines.
crlf() { sed 's/\r$//; s/$/\r/' "$1"; }
crlf "$native/VT.NFO" >"$out/VT.NFO"
sed "s/@MORVANE_VERSION@/$version/g" dist/windows/README.txt | crlf /dev/stdin >"$out/README.txt"
# The licences: the show's and the fonts' in its pictures, then each library linked in, from its
# Debian source's copyright file (the upstream licence texts it holds), and the compiler's runtime
# (libgcc, libstdc++, the MinGW-w64 runtime and winpthreads) from the installed packages.
sources=$cross/libraries/sources
{
  cat LICENSE
  printf '\n'
  cat <<'END'
The type in the pictures (vt.dat) is set in URW Gothic and Nimbus Sans Narrow, Copyright 2014
(URW)++ Design & Development. The glyphs keep the fonts' licence, the GNU Affero General Public
License version 3 with the exception below; both texts follow.

END
  cat LICENSES/PS-or-PDF-font-exception-20170817.txt
  printf '\n'
  cat LICENSES/AGPL-3.0-only.txt
} | crlf /dev/stdin >"$out/licences/morvane.txt"
crlf "$sources"/libsdl2-*/LICENSE.txt >"$out/licences/SDL2.txt"
crlf "$sources"/libpng1.6-*/LICENSE >"$out/licences/libpng.txt"
crlf "$sources"/zlib-*/debian/copyright >"$out/licences/zlib.txt"
{
  cat "$sources"/libxmp-*/debian/copyright
  printf '\n%s\n\n' "The GNU Lesser General Public License version 2.1:"
  cat /usr/share/common-licenses/LGPL-2.1
} | crlf /dev/stdin >"$out/licences/libxmp.txt"
{
  printf '%s\n\n' "The MinGW-w64 runtime and winpthreads:"
  cat /usr/share/doc/mingw-w64-x86-64-dev/copyright
  printf '\n%s\n\n' "libgcc and libstdc++ (GCC, with the GCC Runtime Library Exception):"
  cat /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
} | crlf /dev/stdin >"$out/licences/mingw-w64-runtime.txt"

# ---- The zip ------------------------------------------------------------------------------------
# As the web zip: every file in name order under the top folder, each dated the time of the
# sources (in UTC, 1980 at the earliest), rw-r--r-- whatever the umask, with no extra field.
zip=$cross/$top.zip
rm -f "$zip" "$zip.part"
(cd "$cross/zip" && "$root/scripts/reproducible-zip.py" "$zip.part" "$epoch" $(LC_ALL=C find "$top" -type f | LC_ALL=C sort))
mv "$zip.part" "$zip"
echo "build-win64.sh: $zip: $(wc -c <"$zip") bytes"
