#!/usr/bin/env bash
# While the page plays the dot torus in real time, headless, in Chromium and in Firefox ESR:
# pictures painted per second, the share of display frames that showed a newer picture waiting
# for them (beside the most a 60 Hz display can show of the torus) and the browser's CPU use;
# and the first picture's time over a 10 Mbit/s, 40 ms network with a click at once
# (bench/web_page.js). build/web/ must have been built (scripts/build-web.sh).
# Usage: bench/web_page.sh [runs] [chromium|firefox|first-picture|jumps-chromium|jumps-firefox ...]
#   (default 1 run of each of the first three; a torus run plays the show to the torus's end,
#   85 s; a jumps run chooses every part on the timeline, last first, and prints the time from
#   each choice to the part's first picture)
#   QUERY=?... opens the page with that query (?worker=0: the show on the page's thread);
#   BUSY=N runs N busy loops beside the browser (bench/busy_loops.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1}
shift || true
what=("$@")
[ ${#what[@]} -gt 0 ] || what=(first-picture chromium firefox)
[ -f build/web/morvane.wasm ] || { echo "bench/web_page.sh: build build/web/ first (scripts/build-web.sh)" >&2; exit 1; }
. tests/web/setup.sh
. bench/busy_loops.sh
trap stop_busy_loops EXIT
trap 'exit 130' INT TERM
echo "uptime: $(uptime)"
# The ceiling the show's own pictures set, over the same span as bench/web_page.js measures.
if printf '%s\n' "${what[@]}" | grep -qx 'chromium\|firefox'; then
  [ -x build/morvane-capture ] || { echo "bench/web_page.sh: build the native programs in build/ first (cmake --build build)" >&2; exit 1; }
  (cd build && ./morvane-capture --from 51.828 --to 84.428 --raw-video /dev/stdout) | node bench/picture_windows.js
fi
start_busy_loops
for ((i = 1; i <= runs; ++i)); do
  for w in "${what[@]}"; do
    if [ "$w" = first-picture ]; then
      NODE_PATH=$web_node_modules node bench/web_page.js build/web --first-picture --query "${QUERY:-}"
    elif [ "${w#jumps-}" != "$w" ]; then
      NODE_PATH=$web_node_modules node bench/web_page.js build/web --jumps --browser "${w#jumps-}" --query "${QUERY:-}"
    else
      NODE_PATH=$web_node_modules node bench/web_page.js build/web --browser "$w" --query "${QUERY:-}"
    fi
  done
done
