#!/usr/bin/env bash
# Builds the libraries the Windows programs link statically (zlib, libpng, libxmp, SDL2) with
# MinGW-w64 from Debian's own source packages, at the versions of the native dev packages
# installed here (apt-get source NAME=VERSION), into PREFIX: include/, lib/*.a, lib/pkgconfig/.
# A library already in PREFIX (its stamp file names the version) is not built again.
#   scripts/win64-libraries.sh PREFIX
# Sourced helpers: scripts/install-packages.sh (add_debian_source_lines).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/install-packages.sh
prefix=$(realpath -m "$1")
sources=$prefix/sources
host=x86_64-w64-mingw32
jobs=2
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$sources"

# The Debian source package and version of a native dev package: "libsdl2 2.26.5+dfsg-1".
source_of() {
  dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1:$(dpkg --print-architecture)"
}

# fetch NAME VERSION: unpacks Debian's source of NAME=VERSION (its patches applied) into
# sources/ once and prints its folder. Where the archive does not serve that version's source (a
# security update's, from a mirror that carries only the binary packages), the newest version of
# the same upstream release it does serve is taken, and said.
fetch() {
  local name=$1 version=$2 folder tried
  folder=$(find "$sources" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -1)
  if [ -z "$folder" ]; then
    rm -rf "$sources/fetch"
    mkdir -p "$sources/fetch"
    apt-cache showsrc "$name" 2>/dev/null | grep -q "^Version: $version\$" || add_debian_source_lines
    for tried in $version $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -V -r -u); do
      [ "${tried%%-*}" = "${version%%-*}" ] || continue
      if (cd "$sources/fetch" && apt-get source -qq "$name=$tried" >/dev/null 2>&1); then
        [ "$tried" = "$version" ] ||
          echo "win64-libraries.sh: the source of $name $version is not served here; $tried taken" >&2
        break
      fi
      rm -rf "$sources/fetch"/*
    done
    local unpacked
    unpacked=$(find "$sources/fetch" -mindepth 1 -maxdepth 1 -type d | head -1)
    [ -n "$unpacked" ] || { echo "win64-libraries.sh: apt-get source $name=$version unpacked nothing" >&2; exit 1; }
    folder=$sources/$(basename "$unpacked")
    mv "$unpacked" "$folder"
    rm -rf "$sources/fetch"
  fi
  echo "$folder"
}

# The objects name no build folder (reproducible builds), and floating point is compiled as
# written, as the programs are.
flags() { echo "-O2 -ffile-prefix-map=$1=. -ffp-contract=off"; }

built() { [ -f "$prefix/stamps/$1" ] && [ "$(cat "$prefix/stamps/$1")" = "$2" ]; }
stamp() { mkdir -p "$prefix/stamps" && echo "$2" >"$prefix/stamps/$1"; }
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 30 "$log"; echo "win64-libraries.sh: failed: $* (all of it in $log)" >&2; exit 1; }
}

# ---- zlib ---------------------------------------------------------------------------------------
read -r name version < <(source_of zlib1g-dev)
if ! built zlib "$version"; then
  src=$(fetch "$name" "$version")
  echo "win64-libraries.sh: zlib from $(basename "$src")"
  # Debian's source has no Windows makefile: the library's sources compiled as they are.
  mkdir -p "$prefix/zlib"
  objects=()
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do
    logged "$prefix/zlib.log" $host-gcc $(flags "$src") -c "$src/$c.c" -o "$prefix/zlib/$c.o"
    objects+=("$prefix/zlib/$c.o")
  done
  rm -f "$prefix/lib/libz.a"
  logged "$prefix/zlib.log" $host-ar rcsD "$prefix/lib/libz.a" "${objects[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  upstream=${version#*:}
  printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' 'Name: zlib' \
    'Description: zlib compression library' "Version: ${upstream%%.dfsg*}" 'Libs: -L${libdir} -lz' \
    'Cflags: -I${includedir}' >"$prefix/lib/pkgconfig/zlib.pc"
  stamp zlib "$version"
fi

# The autoconf builds below: static only, for Windows, finding zlib in the prefix.
configure_build() {
  local src=$1 log=$2
  shift 2
  (cd "$src" && logged "$log" ./configure --host=$host --prefix="$prefix" --enable-static --disable-shared \
    "CFLAGS=$(flags "$src")" "CPPFLAGS=-I$prefix/include" "LDFLAGS=-L$prefix/lib" \
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" "$@")
}

# ---- libpng -------------------------------------------------------------------------------------
read -r name version < <(source_of libpng-dev)
if ! built libpng "$version"; then
  src=$(fetch "$name" "$version")
  echo "win64-libraries.sh: libpng from $(basename "$src")"
  configure_build "$src" "$prefix/libpng.log"
  logged "$prefix/libpng.log" make -C "$src" -j$jobs libpng16.la
  logged "$prefix/libpng.log" make -C "$src" install-libLTLIBRARIES install-pkgincludeHEADERS \
    install-nodist_pkgincludeHEADERS install-pkgconfigDATA install-header-links install-library-links
  stamp libpng "$version"
fi

# ---- libxmp -------------------------------------------------------------------------------------
read -r name version < <(source_of libxmp-dev)
# Without the depackers (compressed modules: the show's songs are plain XM) and ProWizard, as for
# the web: some depackers carry licences of their own.
if ! built libxmp "$version no-depackers"; then
  src=$(fetch "$name" "$version")
  echo "win64-libraries.sh: libxmp from $(basename "$src")"
  make -C "$src" clean >/dev/null 2>&1 || true
  configure_build "$src" "$prefix/libxmp.log" --disable-depackers --disable-prowizard
  logged "$prefix/libxmp.log" make -C "$src" -j$jobs static
  cp "$src/include/xmp.h" "$prefix/include/"
  cp "$src/lib/libxmp.a" "$prefix/lib/"
  # A static libxmp's header is told so (BUILDING_STATIC: no dllimport).
  printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' 'Name: libxmp' \
    'Description: Extended Module Player library' "Version: ${version%-*}" 'Libs: -L${libdir} -lxmp' \
    'Cflags: -I${includedir} -DBUILDING_STATIC' >"$prefix/lib/pkgconfig/libxmp.pc"
  stamp libxmp "$version no-depackers"
fi

# ---- SDL2 ---------------------------------------------------------------------------------------
# Windows' own video (GDI, OpenGL, Direct3D) and sound (WASAPI, DirectSound); no joystick, haptic
# or sensor subsystem (the show takes keys only).
read -r name version < <(source_of libsdl2-dev)
if ! built sdl2 "$version"; then
  src=$(fetch "$name" "$version")
  echo "win64-libraries.sh: SDL2 from $(basename "$src")"
  configure_build "$src" "$prefix/sdl2.log" --disable-joystick --disable-haptic --disable-hidapi \
    --disable-sensor --disable-power --disable-video-vulkan
  logged "$prefix/sdl2.log" make -C "$src" -j$jobs
  logged "$prefix/sdl2.log" make -C "$src" install
  stamp sdl2 "$version"
fi
# The pkg-config of the Windows build (cmake/toolchain-win64.cmake): these libraries only, and what
# their static link needs.
mkdir -p "$prefix/bin"
printf '%s\n' '#!/bin/sh' '# pkg-config for the Windows libraries of this folder, linked statically.' \
  "PKG_CONFIG_LIBDIR='$prefix/lib/pkgconfig' PKG_CONFIG_PATH= exec pkg-config --static \"\$@\"" >"$prefix/bin/pkg-config"
chmod +x "$prefix/bin/pkg-config"
echo "win64-libraries.sh: $prefix: zlib, libpng, libxmp, SDL2"
