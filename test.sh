#!/usr/bin/env bash
# Builds morvane with warnings as errors, generates its data and runs every test; checks the page
# in two browsers, the arm64 package under qemu-user and the Windows zip under Wine; then does the
# native part again in a build with AddressSanitizer and UndefinedBehaviorSanitizer. A private
# sound server (PulseAudio, null sink) runs meanwhile for the live sound tests.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/install-packages.sh
install_missing_packages pulseaudio pulseaudio-utils xvfb "${morvane_package_packages[@]}" \
  "${morvane_install_test_packages[@]}" "${morvane_licence_test_packages[@]}"

jobs=$(nproc)

# Each block says how long it took, so a slow run shows where the time went.
block_start=$SECONDS
took() {
  echo "test.sh: $1 took $((SECONDS - block_start)) s ($SECONDS s in all)"
  block_start=$SECONDS
}
took "installing packages"

# The live sound tests play through a private PulseAudio server with a null sink; it is stopped
# at the end whatever happens. Without it those tests start servers of their own.
pulse_dir=$(mktemp -d)
trap 'scripts/pulse-server.sh stop "$pulse_dir"; rm -rf "$pulse_dir"' EXIT
if server=$(scripts/pulse-server.sh start "$pulse_dir"); then
  export MORVANE_PULSE_SERVER=$server
else
  echo "test.sh: no PulseAudio server for the live sound tests (they start their own or say why not)" >&2
fi

cmake -S . -B build -DMORVANE_WERROR=ON -DMORVANE_TESTS=ON
cmake --build build -j"$jobs"
took "the native build"
ctest --test-dir build --output-on-failure -j"$jobs"
took "the native tests"

# ---- The show in a browser: build/web/ from build/'s data, tested in Chromium and Firefox ESR --
scripts/build-web.sh build
took "the web build"
tests/web/run.sh build
took "the browser tests"
# ---- end of the browser block ------------------------------------------------------------------

# ---- The arm64 package: cross-built with build/'s data, run under qemu-user against build/'s ----
scripts/check-arm64.sh --quick build
rm -rf build-arm64/check  # the runs compared, 150 MB; kept only when they differ
took "the arm64 check"
# ---- end of the arm64 block ----------------------------------------------------------------------

# ---- The Windows zip: cross-built with MinGW-w64 and build/'s data, run under Wine against build/'s
scripts/check-win64.sh build
# Wine's prefix (700 MB) and the runs compared: the sanitizer build below may need the room on a
# small disk, and the next check makes them again.
rm -rf build-win64/wine build-win64/check
took "the Windows check"
# ---- end of the Windows block --------------------------------------------------------------------

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
cmake -S . -B build-sanitize -DMORVANE_WERROR=ON -DMORVANE_SANITIZE=ON -DMORVANE_TESTS=ON -DMORVANE_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
took "the sanitizer build"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
took "the sanitizer tests"
