#!/usr/bin/env bash
# Builds the show for the browser into build/web/: the page (web/), the program compiled to
# WebAssembly with Emscripten (hosts/web/) and the show's data, taken from a native build
# folder (the first argument, build/ by default) where the `data` target has made them.
# libxmp is built for the web from its Debian source package (the version of the native
# libxmp-dev) in build-web-tree/, once. The folder is also packed as build/morvane-web-VERSION.zip,
# index.html at its root, for static hosts and sites that take an HTML5 zip.
# Usage: scripts/build-web.sh [native-build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
data_dir=${1:-build}
tree=$root/build-web-tree
out=$root/build/web
jobs=2

. scripts/install-packages.sh
install_web_build_packages

# Emscripten 3.1.6 under Node 20: the built-in fetch confuses its loader; its JS optimizer needs
# Debian's acorn from /usr/share/nodejs.
export NODE_OPTIONS=--no-experimental-fetch
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

icon=dist/icons/48x48/org.vantorel.morvane.png
for f in vt.dat intro.xm main.xm $icon; do
  if [ ! -f "$data_dir/$f" ]; then
    echo "build-web: $data_dir/$f is missing (build the native 'data' and 'icons' targets first)" >&2
    exit 1
  fi
done
# The version is the native build's, from project(VERSION) in CMakeLists.txt.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$data_dir/CMakeCache.txt")
if [ -z "$version" ]; then
  echo "build-web: no project version in $data_dir/CMakeCache.txt (configure the native build first)" >&2
  exit 1
fi

# ---- libxmp for the web -----------------------------------------------------------------------
# The machine's own architecture: with another architecture's libxmp-dev also installed (a cross
# build), the plain name answers with both versions run together.
xmp_version=$(dpkg-query -W -f='${Version}' "libxmp-dev:$(dpkg --print-architecture)")
xmp_upstream=${xmp_version%-*}
xmp_prefix=$tree/xmp-$xmp_version
src=$tree/libxmp-$xmp_upstream
if [ ! -f "$xmp_prefix/lib/libxmp.a" ] || [ ! -f "$src/docs/COPYING.LIB" ]; then
  mkdir -p "$tree"
  if [ ! -d "$src" ]; then
    if ! (cd "$tree" && apt-get source -qq "libxmp=$xmp_version" >/dev/null 2>&1); then
      add_debian_source_lines
      (cd "$tree" && apt-get source -qq "libxmp=$xmp_version")
    fi
  fi
  # Only what plays XM: without the depackers and ProWizard, and with XM as the one loader in
  # the list of formats, so the other loaders are not linked (the player itself is untouched).
  sed -i '/^\t&libxmp_loader_/{/&libxmp_loader_xm,/!d}' "$src/src/format.c"
  (cd "$src" &&
    emconfigure ./configure -q --host=wasm32-unknown-emscripten --enable-static --disable-shared \
      --disable-depackers --disable-prowizard "CFLAGS=-O2 -ffile-prefix-map=$src=." >/dev/null &&
    emmake make -s -j"$jobs" static >/dev/null)
  mkdir -p "$xmp_prefix/include" "$xmp_prefix/lib"
  cp "$src/include/xmp.h" "$xmp_prefix/include/"
  cp "$src/lib/libxmp.a" "$xmp_prefix/lib/"
fi

# ---- the program ------------------------------------------------------------------------------
emcmake cmake -S hosts/web -B "$tree/show" -DXMP_PREFIX="$xmp_prefix" >/dev/null
cmake --build "$tree/show" -j"$jobs"

# ---- the folder -------------------------------------------------------------------------------
rm -rf "$out"
mkdir -p "$out"
# The page; the show's worker, its sound's worklet and what they share (web/worker_show.js).
cp web/page.js web/worker_show.js web/show_worker.js web/sound_worklet.js web/file_checksum.js web/morvane.css "$out/"
# The table of the show's parts, which the page's timeline reads as the native build does.
cp show/parts.json "$out/parts.json"
cp "$data_dir/$icon" "$out/icon.png"
cp "$tree/show/morvane.js" "$tree/show/morvane.wasm" "$out/"
cp "$data_dir/vt.dat" "$data_dir/intro.xm" "$data_dir/main.xm" "$out/"
# The show's information file, linked from the end text, where the native build has made it.
if [ -f "$data_dir/VT.NFO" ]; then cp "$data_dir/VT.NFO" "$out/VT.NFO"; fi
# The licences, linked from the footer: the show's, then the fonts' whose type is in the pictures
# and the icon.
{
  cat LICENSE
  cat <<'END'

The type in the pictures (vt.dat) and the icon (icon.png) is set in URW Gothic and Nimbus Sans
Narrow, Copyright 2014 (URW)++ Design & Development. The glyphs keep the fonts' licence, the GNU
Affero General Public License version 3 with the exception below; both texts follow.

END
  cat LICENSES/PS-or-PDF-font-exception-20170817.txt
  printf '\n'
  cat LICENSES/AGPL-3.0-only.txt
  # What is linked into the program: libxmp (LGPL-2.1-or-later, its parts as Debian lists them) and
  # Emscripten's runtime and C and C++ libraries (Debian's list of their licences).
  cat <<END

==================================================================================================
The program (morvane.js, morvane.wasm) holds libxmp $xmp_upstream, built from Debian's source
package libxmp $xmp_version, under the GNU Lesser General Public License version 2.1 or later.
Its source is that package; the show's source release (morvane-$version.tar.gz) rebuilds the
program with it, or with a changed libxmp, by scripts/build-web.sh. Debian's copyright file of
libxmp, then the licence's text, follow.

END
  cat "$src/debian/copyright"
  printf '\n'
  cat "$src/docs/COPYING.LIB"
  cat <<'END'

==================================================================================================
The program is built with Emscripten, whose runtime and C and C++ libraries (from musl and LLVM)
are linked into it. Debian's copyright file of emscripten, with the licence of each, follows.

END
  cat /usr/share/doc/emscripten/copyright
} >"$out/LICENSE.txt"
# The page fetches the program and the data as NAME.gz and decompresses them itself, so they
# travel small from any static server (the plain files stay for browsers without decompression).
for f in morvane.wasm vt.dat intro.xm main.xm; do gzip -9nc "$out/$f" >"$out/$f.gz"; done
# The page counts what it has loaded against the sizes of the files it fetches, given to it here.
sizes=$(cd "$out" && for f in morvane.js morvane.wasm vt.dat intro.xm main.xm; do
  printf '%s=%s %s.gz=%s ' "$f" "$(wc -c <"$f")" "$f" "$([ -f "$f.gz" ] && wc -c <"$f.gz" || echo 0)"; done)
sed -e "s/@MORVANE_VERSION@/$version/g" -e "s/@MORVANE_FILE_SIZES@/${sizes% }/" web/index.html >"$out/index.html"
first=0
for f in morvane.js morvane.wasm.gz vt.dat.gz intro.xm.gz; do first=$((first + $(wc -c <"$out/$f"))); done
echo "build-web: $out: $(du -sb "$out" | cut -f1) bytes; the first picture needs $first bytes, main.xm.gz $(wc -c <"$out/main.xm.gz") more"

# ---- the zip ----------------------------------------------------------------------------------
# Every file of the folder at the zip's root, in name order, each dated the time of the sources
# (scripts/source-date-epoch.sh; in UTC, and 1980 at the earliest, the first date a zip holds),
# rw-r--r-- whatever the umask, with no owner and no other extra field: the same sources give the
# same bytes whenever, wherever and by whomever they are built.
epoch=$(scripts/source-date-epoch.sh "$root")
zip=$root/build/morvane-web-$version.zip
rm -f "$zip" "$zip.part"
(cd "$out" && "$root/scripts/reproducible-zip.py" "$zip.part" "$epoch" $(LC_ALL=C ls))
mv "$zip.part" "$zip"
echo "build-web: $zip: $(wc -c <"$zip") bytes"
