#!/bin/sh
# Prints the time of the sources in seconds since 1970 (SOURCE_DATE_EPOCH), the one time stamped
# on every file of the Debian package, the web zip and the source tarball, so that the same sources
# give the same bytes whenever and wherever they are built. It is, in this order:
#   - SOURCE_DATE_EPOCH from the environment, when set (as a distribution's build sets it);
#   - in a git checkout, the time of the commit checked out (git log -1 --format=%ct);
#   - in an unpacked source tarball, the time it recorded in its file SOURCE_DATE_EPOCH
#     (scripts/source-tarball.sh writes it);
#   - else midnight UTC of the release date set in CMakeLists.txt (MORVANE_RELEASE_DATE).
# Usage: scripts/source-date-epoch.sh [source-dir]   (the folder above this script by default)
set -eu
root=$(cd "${1:-$(dirname "$0")/..}" && pwd -P)

valid() {
  case $1 in '' | *[!0-9]*) return 1 ;; esac
}

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! valid "$SOURCE_DATE_EPOCH"; then
    echo "source-date-epoch: SOURCE_DATE_EPOCH is not a number of seconds: '$SOURCE_DATE_EPOCH'" >&2
    exit 1
  fi
  echo "$SOURCE_DATE_EPOCH"
  exit 0
fi
# Only the checkout whose top is this tree: a tarball unpacked inside another repository (a
# home folder kept in git) takes its own recorded time, not that repository's.
if top=$(git -C "$root" rev-parse --show-toplevel 2>/dev/null) && [ "$(cd "$top" && pwd -P)" = "$root" ]; then
  git -C "$root" log -1 --format=%ct
  exit 0
fi
if [ -f "$root/SOURCE_DATE_EPOCH" ]; then
  epoch=$(tr -d ' \n' <"$root/SOURCE_DATE_EPOCH")
  if ! valid "$epoch"; then
    echo "source-date-epoch: $root/SOURCE_DATE_EPOCH does not hold a number of seconds" >&2
    exit 1
  fi
  echo "$epoch"
  exit 0
fi
day=$(sed -n 's/^set(MORVANE_RELEASE_DATE \([0-9-]*\))$/\1/p' "$root/CMakeLists.txt")
if [ -z "$day" ]; then
  echo "source-date-epoch: no git checkout, no SOURCE_DATE_EPOCH file and no release date in $root/CMakeLists.txt" >&2
  exit 1
fi
date -u -d "$day" +%s
