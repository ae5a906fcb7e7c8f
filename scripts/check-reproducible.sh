#!/usr/bin/env bash
# Checks that the build is reproducible. The source tarball of the commit checked out is made twice
# (scripts/source-tarball.sh, the second time under another umask), then unpacked into two folders
# of different names and depths and built there one after the other, without git, each under its
# own umask and time zone: the Debian package (`--target package`, the build without the tests) and
# the web zip (scripts/build-web.sh, libxmp included). The two source tarballs, the two packages and
# the two zips must be the same bytes. Prints each file's size and SHA-256; for a pair that differs,
# shows where with diffoscope (Debian's diffoscope-minimal, installed when missing) and exits 1,
# keeping the two folders.
# Two whole builds: about 10 minutes on 2 cores. What is built is HEAD: changes not committed are
# left out (the tarball says so).
# Usage: scripts/check-reproducible.sh [--keep]   (--keep: keep the two folders when all is well)
set -euo pipefail
cd "$(dirname "$0")/.."
keep=0
case ${1:-} in
  --keep) keep=1 ;;
  '') ;;
  *)
    echo "usage: $0 [--keep]" >&2
    exit 2
    ;;
esac

. scripts/install-packages.sh
install_missing_packages "${morvane_package_packages[@]}"
install_web_build_packages

work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-reproducible.XXXXXX")
finished=0
trap 'if [ $finished = 1 ] && [ $keep = 0 ]; then rm -rf "$work"; else echo "check-reproducible: the builds are in $work" >&2; fi' EXIT

version=$(git show HEAD:CMakeLists.txt | sed -n 's/^project(morvane VERSION \([0-9.]*\) .*/\1/p')
deb=morvane_${version}_$(dpkg --print-architecture).deb
zip=morvane-web-$version.zip
tarball=morvane-$version.tar.gz

scripts/source-tarball.sh "$work/first"
(umask 002 && scripts/source-tarball.sh "$work/second")

# build SIDE FOLDER UMASK TZ: unpacks the side's tarball into FOLDER, builds the package and the
# zip there and copies them beside the tarball.
build() {
  local side=$1 dir=$2 mask=$3 zone=$4
  mkdir -p "$dir"
  tar -xzf "$work/$side/$tarball" -C "$dir" --strip-components=1
  local start=$SECONDS
  echo "check-reproducible: building in $dir (umask $mask, TZ=$zone)"
  if ! (cd "$dir" && umask "$mask" && export TZ="$zone" &&
    cmake -S . -B build -DMORVANE_TESTS=OFF &&
    cmake --build build -j"$(nproc)" --target package &&
    scripts/build-web.sh build) >"$work/$side/build.log" 2>&1; then
    tail -n 30 "$work/$side/build.log" >&2
    echo "check-reproducible: the build in $dir failed (the whole log: $work/$side/build.log)" >&2
    exit 1
  fi
  echo "check-reproducible: built in $((SECONDS - start)) s"
  cp "$dir/build/$deb" "$dir/build/$zip" "$work/$side/"
}
build first "$work/first/morvane" 022 UTC
build second "$work/second/other-place/morvane-$version" 002 Pacific/Chatham

same=1
differing=()
for f in "$tarball" "$deb" "$zip"; do
  for side in first second; do
    printf '%-7s %10s bytes  %s  %s\n' "$side" "$(wc -c <"$work/$side/$f")" \
      "$(sha256sum "$work/$side/$f" | cut -d' ' -f1)" "$f"
  done
  if cmp -s "$work/first/$f" "$work/second/$f"; then
    echo "        the same"
  else
    echo "        DIFFERENT"
    same=0
    differing+=("$f")
  fi
done

if [ $same = 0 ]; then
  install_missing_packages diffoscope-minimal
  for f in "${differing[@]}"; do
    diffoscope "$work/first/$f" "$work/second/$f" || true
  done
  echo "check-reproducible: not reproducible: ${differing[*]}" >&2
  exit 1
fi
finished=1
echo "check-reproducible: the source tarball, the package and the web zip are the same bytes from both builds"
