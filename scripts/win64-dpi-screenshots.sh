#!/usr/bin/env bash
# Screenshots of morvane.exe's window under Wine at Windows' display scaling of 100 % and 150 %
# (Wine's LogPixels, 96 and 144, in a prefix of its own), on a private 1920x1080 Xvfb, into
# build-win64/dpi/DPI.png: to look at, whether the picture is 4:3, sharp and fills the window. The
# zip is scripts/build-win64.sh's; the show is started at the torus (1:00), without sound.
#
#   scripts/win64-dpi-screenshots.sh [NATIVE_BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/install-packages.sh
install_missing_packages "${morvane_win64_test_packages[@]}" xvfb imagemagick
native=$(realpath -m "${1:-build}")
cross=$(realpath -m "${WIN64_BUILD:-build-win64}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$native/CMakeCache.txt")
zip=$cross/morvane-$version-win64.zip
[ -f "$zip" ] || scripts/build-win64.sh "$native"
out=$cross/dpi
rm -rf "$out"
mkdir -p "$out"
(cd "$out" && python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall("tree")' "$zip")
export WINEPREFIX=$cross/wine-dpi WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display=:$((500 + RANDOM % 400))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k >/dev/null 2>&1 || true; kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
for dpi in 96 144; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  # Wine reads the scale when its server starts.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
  (cd "$out/tree/morvane-$version-win64" && MORVANE_START=torus MORVANE_SOUND=device=none timeout 40 wine ./morvane.exe \
    >"$out/$dpi.out.txt" 2>"$out/$dpi.err.txt") &
  shown=$!
  sleep 15
  import -display "$display" -window root "$out/$dpi.png" 2>/dev/null || true
  window=$(xdotool search --onlyvisible --name '^morvane$' 2>/dev/null | head -1 || true)
  size=$([ -n "$window" ] && xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p' || echo "no window")
  echo "LogPixels $dpi: the window $size; $out/$dpi.png"
  wineserver -k >/dev/null 2>&1 || true
  wait $shown || true
done
rm -rf "$out/tree"
