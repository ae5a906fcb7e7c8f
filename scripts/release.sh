#!/usr/bin/env bash
# Makes the release of the commit checked out, into one folder (release/morvane-VERSION/ unless
# given):
#   morvane-VERSION.tar.gz        the source release (scripts/source-tarball.sh)
#   morvane_VERSION_amd64.deb     the Debian package
#   morvane_VERSION_arm64.deb     the same for arm64, checked under qemu-user (scripts/check-arm64.sh)
#   morvane-web-VERSION.zip       the page, for static hosts (scripts/build-web.sh)
#   morvane-VERSION-win64.zip     the Windows programs, checked under Wine (scripts/check-win64.sh)
#   morvane-VERSION-notes.md      this version's entry of NEWS.md
#   SHA256SUMS                    every file above (sha256sum -c SHA256SUMS checks them)
# Everything but the tarball is built from the unpacked tarball, without git: what is released is
# what the source release makes, and the builds are reproducible (scripts/check-reproducible.sh),
# so anyone can make the same files from the tarball. The commit must have no changes beside it.
# MORVANE_HOMEPAGE and MORVANE_MAINTAINER, when set, are given to the builds (cmake -D...).
# About 10 minutes on 2 cores, the packages it needs installed.
# Usage: scripts/release.sh [out-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "release: $*" >&2; }

if ! git rev-parse --verify -q HEAD >/dev/null; then
  say "$PWD is not a git checkout with a commit (a release is made from one)"
  exit 1
fi
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  say "the checkout has changes not committed; a release is of a commit: commit them or stash them"
  exit 1
fi
version=$(git show HEAD:CMakeLists.txt | sed -n 's/^project(morvane VERSION \([0-9.]*\) .*/\1/p')
if [ -z "$version" ]; then
  say "no project(morvane VERSION ...) in CMakeLists.txt"
  exit 1
fi
out=$(realpath -m "${1:-release/morvane-$version}")
if [ -e "$out" ] && [ -n "$(ls -A "$out")" ]; then
  say "$out is not empty; give another folder or remove it"
  exit 1
fi

# This version's notes: its NEWS.md entry, heading included, up to the next release's heading.
notes=$(awk -v v="$version" '
  /^## / { inside = (index($0, "## " v " (") == 1) }
  inside { print }' NEWS.md)
if [ -z "$notes" ]; then
  say "NEWS.md has no entry for $version (## $version (YYYY-MM-DD))"
  exit 1
fi

. scripts/install-packages.sh
install_missing_packages "${morvane_package_packages[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
scripts/source-tarball.sh "$work" >&2
tar -xzf "$work/morvane-$version.tar.gz" -C "$work"
src=$work/morvane-$version

options=(-DMORVANE_TESTS=OFF -DMORVANE_WERROR=ON)
[ -z "${MORVANE_HOMEPAGE:-}" ] || options+=(-DMORVANE_HOMEPAGE="$MORVANE_HOMEPAGE")
[ -z "${MORVANE_MAINTAINER:-}" ] || options+=(-DMORVANE_MAINTAINER="$MORVANE_MAINTAINER")
say "building the package in $src/build"
cmake -S "$src" -B "$src/build" "${options[@]}" >"$work/configure.log" ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$src/build" -j"$(nproc)" --target package >"$work/build.log" ||
  { tail -n 40 "$work/build.log" >&2; say "the build failed (above)"; exit 1; }
say "building the page"
"$src/scripts/build-web.sh" "$src/build" >&2
say "building and checking the arm64 package"
"$src/scripts/check-arm64.sh" "$src/build" >&2
files=("morvane-$version.tar.gz" "morvane_${version}_amd64.deb" "morvane_${version}_arm64.deb"
  "morvane-web-$version.zip")
mkdir -p "$out"
cp "$work/morvane-$version.tar.gz" "$src/build/morvane_${version}_amd64.deb" "$src/build/morvane-web-$version.zip" \
  "$src/build-arm64/morvane_${version}_arm64.deb" "$out/"
say "building and checking the Windows zip"
"$src/scripts/check-win64.sh" "$src/build" >&2
cp "$src/build-win64/morvane-$version-win64.zip" "$out/"
files+=("morvane-$version-win64.zip")
printf '%s\n' "$notes" >"$out/morvane-$version-notes.md"
files+=("morvane-$version-notes.md")
(cd "$out" && sha256sum "${files[@]}" >SHA256SUMS)
say "$out:"
(cd "$out" && ls -l --time-style=+ "${files[@]}" SHA256SUMS | awk '{ printf "  %-32s %10s bytes\n", $NF, $5 }') >&2
cat "$out/SHA256SUMS"
