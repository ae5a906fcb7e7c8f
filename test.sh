#!/usr/bin/env bash
# Builds morvane with warnings as errors, generates its data and runs every test; then does the
# same in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/install-packages.sh
install_missing_packages

jobs=$(nproc)

cmake -S . -B build -DMORVANE_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
cmake -S . -B build-sanitize -DMORVANE_WERROR=ON -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
