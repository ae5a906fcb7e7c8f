#!/usr/bin/env bash
# Builds the show for the browser into build/web/ (the data comes from build/, made as run.sh
# makes it) and serves that folder on http://127.0.0.1:8000/ until Ctrl+C. Any static web server
# can host build/web/ as it is; this one is the tests' own (Node, which comes with Emscripten).
# Usage: ./web.sh [port]
set -euo pipefail
cd "$(dirname "$0")"
port=${1:-8000}
. scripts/install-packages.sh
install_missing_packages

cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target data icons
scripts/build-web.sh build
echo "morvane: open http://127.0.0.1:$port/ in a browser (Ctrl+C stops the server)"
exec node tests/web/serve.js build/web "$port"
