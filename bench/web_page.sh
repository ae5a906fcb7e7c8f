#!/usr/bin/env bash
# Frames painted per second and Chromium's CPU use while the page plays the dot torus in real
# time, headless (bench/web_page.js). build/web/ must have been built (scripts/build-web.sh).
# Usage: bench/web_page.sh [runs]   (default 1; each run plays the show to the torus's end, 85 s)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1}
[ -f build/web/morvane.wasm ] || { echo "bench/web_page.sh: build build/web/ first (scripts/build-web.sh)" >&2; exit 1; }
. tests/web/setup.sh
echo "uptime: $(uptime)"
for ((i = 1; i <= runs; ++i)); do
  NODE_PATH=$web_node_modules node bench/web_page.js build/web
done
