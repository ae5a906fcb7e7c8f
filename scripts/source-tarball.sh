#!/usr/bin/env bash
# Writes the source release of the commit checked out, morvane-VERSION.tar.gz, into a folder
# (build/ by default): every file git holds at HEAD under morvane-VERSION/, and beside them the file
# SOURCE_DATE_EPOCH with the commit's time, which the build's timestamps take where there is no git
# (scripts/source-date-epoch.sh). Nothing of a build or of git's own store is in it; changes not
# committed are not either (said when there are some).
# The tarball is the same bytes every time for one commit: files in git's order, owned by root,
# rw-r--r-- (rwxr-xr-x for programs and folders), each dated the commit's time, and gzip without a
# name or time of its own. It unpacks into a tree that builds and tests without git (./test.sh).
# Usage: scripts/source-tarball.sh [out-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build}

if ! git rev-parse --verify -q HEAD >/dev/null; then
  echo "source-tarball: $PWD is not a git checkout with a commit (the tarball is made from one)" >&2
  exit 1
fi
version=$(git show HEAD:CMakeLists.txt | sed -n 's/^project(morvane VERSION \([0-9.]*\) .*/\1/p')
if [ -z "$version" ]; then
  echo "source-tarball: no project(morvane VERSION ...) in CMakeLists.txt at HEAD" >&2
  exit 1
fi
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "source-tarball: changes not committed are left out: the tarball holds HEAD, $(git rev-parse --short HEAD)" >&2
fi

mkdir -p "$out"
name=morvane-$version
tarball=$(cd "$out" && pwd)/$name.tar.gz
stamp=$(mktemp -d)
trap 'rm -rf "$stamp"' EXIT
git log -1 --format=%ct HEAD >"$stamp/SOURCE_DATE_EPOCH"
# tar.umask pins the modes (git's default leaves folders and files group-writable; a user's
# setting could change them); gzip -n keeps the time out of the gzip header.
git -c tar.umask=022 archive --format=tar --prefix="$name/" --add-file="$stamp/SOURCE_DATE_EPOCH" HEAD |
  gzip -9 -n >"$tarball.part"
mv "$tarball.part" "$tarball"
echo "source-tarball: $tarball: $(wc -c <"$tarball") bytes, commit $(git rev-parse --short HEAD)"
