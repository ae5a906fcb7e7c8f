#!/usr/bin/env bash
# Builds morvane, generates its data and starts the show from build/ (where vt.dat, intro.xm and
# main.xm lie). Arguments, when there are any, are passed to the program (-h, -m). Without a
# display and without arguments the show is rendered into build/morvane.mp4 instead, at 960x720
# (--scale 3), the size the window opens at (with MORVANE_FLASHING=reduced, with reduced flashing;
# with MORVANE_START, from that moment on).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/install-packages.sh
install_missing_packages

cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target morvane morvane-capture data
cd build
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "morvane: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); rendering the show into build/morvane.mp4 instead" >&2
  # A start later in the show (MORVANE_START) is where the video begins.
  from=()
  [ -n "${MORVANE_START:-}" ] && from=(--from "$MORVANE_START")
  ./morvane-capture --scale 3 --flashing "${MORVANE_FLASHING:-full}" "${from[@]}" morvane.mp4
  echo "morvane: the show is in $(pwd)/morvane.mp4" >&2
  exit 0
fi
exec ./morvane "$@"
