#!/usr/bin/env bash
# Pictures painted per second and the browser's CPU use while the page plays the dot torus in
# real time, headless, in Chromium and in Firefox ESR; and the first picture's time over a
# 10 Mbit/s, 40 ms network with a click at once (bench/web_page.js). build/web/ must have been
# built (scripts/build-web.sh).
# Usage: bench/web_page.sh [runs] [chromium|firefox|first-picture ...]
#   (default 1 run of each; a torus run plays the show to the torus's end, 85 s)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1}
shift || true
what=("$@")
[ ${#what[@]} -gt 0 ] || what=(first-picture chromium firefox)
[ -f build/web/morvane.wasm ] || { echo "bench/web_page.sh: build build/web/ first (scripts/build-web.sh)" >&2; exit 1; }
. tests/web/setup.sh
echo "uptime: $(uptime)"
for ((i = 1; i <= runs; ++i)); do
  for w in "${what[@]}"; do
    if [ "$w" = first-picture ]; then
      NODE_PATH=$web_node_modules node bench/web_page.js build/web --first-picture
    else
      NODE_PATH=$web_node_modules node bench/web_page.js build/web --browser "$w"
    fi
  done
done
