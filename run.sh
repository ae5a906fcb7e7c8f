#!/usr/bin/env bash
# Builds morvane, generates its data and starts the show from build/ (where vt.dat, intro.xm and
# main.xm lie). Arguments are passed to the program (-h, -m).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/install-packages.sh
install_missing_packages

cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target morvane data
cd build
exec ./morvane "$@"
