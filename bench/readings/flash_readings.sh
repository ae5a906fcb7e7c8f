#!/usr/bin/env bash
# An independent reading of the show's flashes in the 4:3 video a viewer sees, every refresh, full
# and with reduced flashing: captures the whole show as raw frames into flash-readings, which
# reads them as photosensitivity analysers do (see flash_readings.cpp), and prints the spans over
# the limits. BUILD names the build folder (default: build), whose data the show plays.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${BUILD:-build}")
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT INT TERM
c++ -O2 -std=c++20 -o "$tool/flash-readings" "$here/flash_readings.cpp"
for mode in full reduced; do
  echo "== $mode"
  MORVANE_DATA=$build "$build/morvane-capture" --flashing "$mode" --raw-video /dev/stdout 2>"$tool/capture.err" |
    "$tool/flash-readings" 320 240 70 || { cat "$tool/capture.err" >&2; exit 1; }
done
