#!/usr/bin/env bash
# Builds the Debian package for arm64 (a Raspberry Pi 4 or 5 with a 64-bit Debian-based system) on
# this amd64 Debian, and checks it against the native package: the arm64 programs run under
# qemu-user and must write what the amd64 ones write, byte for byte (texts, exit statuses, trace,
# frame shots, WAV, every frame of the show as drawn and with reduced flashing), and lintian must
# find no error in the package.
#
#   scripts/check-arm64.sh [--quick] [NATIVE_BUILD]
#
# --quick leaves out every frame with reduced flashing (the flash measure on every refresh takes
# three minutes under qemu-user); ./test.sh checks that way, the full check is for a release.
# NATIVE_BUILD (default build) is the native build whose data the cross build takes (it is the
# same on every architecture) and whose package the arm64 one is compared with; it is configured
# as ./test.sh does when it is not there, and built. The cross build goes to build-arm64
# (ARM64_BUILD=folder for another), its package to build-arm64/morvane_VERSION_arm64.deb, the
# runs of both packages to build-arm64/check/{amd64,arm64}/. Exits non-zero on any difference.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/install-packages.sh
add_foreign_architecture arm64
install_missing_packages "${morvane_package_packages[@]}" lintian "${morvane_arm64_packages[@]}"

quick=false
if [ "${1:-}" = --quick ]; then
  quick=true
  shift
fi
native=$(realpath -m "${1:-build}")
cross=$(realpath -m "${ARM64_BUILD:-build-arm64}")
jobs=$(nproc)
now() { date +%s.%N; }
since() { awk -v from="$1" -v to="$(now)" 'BEGIN { printf "%.1f", to - from }'; }

# ---- The native build and its package -----------------------------------------------------------
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -DMORVANE_WERROR=ON
fi
cmake --build "$native" -j"$jobs"
homepage=$(sed -n 's/^MORVANE_HOMEPAGE:STRING=//p' "$native/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$native/CMakeCache.txt")
work=$cross/check
rm -rf "$work"
mkdir -p "$work"
# A step's output goes to a log, shown when the step fails.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log"; echo "check-arm64.sh: failed: $* (all of it in $log)" >&2; exit 1; }
}
logged "$work/amd64-package.log" cpack --config "$native/CPackConfig.cmake" -B "$work/amd64-package"
amd64_deb=$work/amd64-package/morvane_${version}_amd64.deb

# ---- The cross build and its package ------------------------------------------------------------
started=$(now)
logged "$work/arm64-configure.log" cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-arm64.cmake" \
  -DMORVANE_DATA_FROM="$native" -DMORVANE_HOMEPAGE="$homepage" -DMORVANE_WERROR=ON -DMORVANE_TESTS=OFF
logged "$work/arm64-build.log" cmake --build "$cross" -j"$jobs" --target package
cross_time=$(since "$started")
arm64_deb=$cross/morvane_${version}_arm64.deb

failures=0
fail() {
  echo "DIFFERS: $*"
  failures=$((failures + 1))
}

# ---- The packages side by side ------------------------------------------------------------------
# The same fields but the architecture and the installed size; the same files with the same modes
# and owners; the same bytes in every file but the two programs, which are arm64's, stripped.
for arch in amd64 arm64; do
  deb=$amd64_deb
  [ "$arch" = arm64 ] && deb=$arm64_deb
  dpkg-deb -f "$deb" | grep -v -e '^Architecture:' -e '^Installed-Size:' >"$work/$arch.fields"
  dpkg-deb -c "$deb" | awk '{ $3 = ""; $4 = ""; $5 = ""; print }' >"$work/$arch.files"
  dpkg-deb -x "$deb" "$work/$arch.tree"
done
[ "$(dpkg-deb -f "$arm64_deb" Architecture)" = arm64 ] || fail "the arm64 package's Architecture"
diff -u "$work/amd64.fields" "$work/arm64.fields" || fail "the packages' fields"
diff -u "$work/amd64.files" "$work/arm64.files" || fail "the packages' files"
diff -r "$work/amd64.tree/usr/share" "$work/arm64.tree/usr/share" || fail "the packages' data and documents"
for program in morvane morvane-capture; do
  file -b "$work/arm64.tree/usr/bin/$program" | grep -q 'ARM aarch64.*, stripped$' ||
    fail "$program is not a stripped arm64 program"
done
rm -rf "$work/amd64.tree" "$work/arm64.tree"

# ---- The same runs of each package, at the same path --------------------------------------------
# Each case runs in run/CASE/cwd with the same environment, for amd64 natively and for arm64 under
# qemu-user; its standard output, standard error, status and files are kept in run/CASE and run/
# becomes amd64/ or arm64/. The data is the package's own (../share/morvane beside the program).
root=$work/root
bare=$work/bare  # the programs without their data
golden_moments=$(sed -n '/shotTimes =/,/;/p' tests/golden/golden_show_test.cpp | tr -d ' "\n;' | sed 's/.*=//')
[ -n "$golden_moments" ] || { echo "check-arm64.sh: no golden moments in tests/golden/golden_show_test.cpp" >&2; exit 1; }
# Each run's time is kept in times/ARCH.CASE (a case may run in the background beside the others).
mkdir -p "$work/times"

# run CASE [VAR=VALUE...] -- PROGRAM [ARGUMENTS...]
run() {
  local name=$1 vars=() status=0 started
  shift
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  local dir=$work/run/$name
  mkdir -p "$dir/cwd"
  started=$(now)
  (cd "$dir/cwd" && env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
    XDG_DATA_DIRS="$work/nowhere" "${vars[@]}" "${emulator[@]}" "$@" </dev/null >"$dir/out.txt" 2>"$dir/err.txt") ||
    status=$?
  echo "$status" >"$dir/status"
  since "$started" >"$work/times/$arch.$name"
}

# frames CASE [CAPTURE OPTIONS...]: the SHA-256 of every frame of the show, as raw RGB from the
# capture (13930 frames of 320x200; a file would be 2.7 GB).
frames() {
  local name=$1
  shift
  mkdir -p "$work/run/$name/cwd"
  mkfifo "$work/run/$name/cwd/frames.rgb"
  sha256sum <"$work/run/$name/cwd/frames.rgb" >"$work/run/$name/frames.sha256" &
  run "$name" -- "$root/usr/bin/morvane-capture" --square-pixels "$@" --raw-video frames.rgb
  # A capture that never opened the pipe leaves the reader waiting for a writer: this is one, and
  # does not wait itself (read and write).
  local fd
  exec {fd}<>"$work/run/$name/cwd/frames.rgb"
  exec {fd}>&-
  wait $!
  rm "$work/run/$name/cwd/frames.rgb"
}

for arch in amd64 arm64; do
  emulator=()
  [ "$arch" = arm64 ] && emulator=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
  deb=$amd64_deb
  [ "$arch" = arm64 ] && deb=$arm64_deb
  rm -rf "$root" "$bare" "$work/run" "$work/home"
  mkdir -p "$work/run" "$work/home" "$bare/usr/bin"
  dpkg-deb -x "$deb" "$root"
  cp "$root/usr/bin/morvane" "$bare/usr/bin/"
  echo "Running the $arch package$([ "$arch" = arm64 ] && echo ' under qemu-user')"
  arch_started=$(now)

  # Every frame with reduced flashing, the longest case (the flash measure on every refresh), runs
  # on the second core beside the others.
  reduced=
  if ! $quick; then
    frames every-frame-reduced --flashing reduced &
    reduced=$!
  fi
  # What a user types, and what is refused.
  run help -- "$root/usr/bin/morvane" -h
  run bad-argument -- "$root/usr/bin/morvane" -x
  run bad-setting MORVANE_CLOCK=virtual MORVANE_SOUND=rate=5 -- "$root/usr/bin/morvane"
  run capture-help -- "$root/usr/bin/morvane-capture" --help
  run capture-bad-option -- "$root/usr/bin/morvane-capture" --scale 9 frames/
  # Missing data: none at all; the second song only (the intro plays, then the show stops).
  run no-data MORVANE_CLOCK=virtual MORVANE_TRACE=../trace.txt -- "$bare/usr/bin/morvane"
  mkdir -p "$work/run/no-main-song/cwd"
  cp "$root/usr/share/morvane/vt.dat" "$root/usr/share/morvane/intro.xm" "$work/run/no-main-song/cwd/"
  run no-main-song MORVANE_CLOCK=virtual MORVANE_TRACE=../trace.txt -- "$bare/usr/bin/morvane"
  # The whole show in virtual time: trace, frame shots at the golden moments and a few more, sound.
  mkdir -p "$work/run/whole-show/shots"
  run whole-show MORVANE_CLOCK=virtual MORVANE_TRACE=../trace.txt MORVANE_WAV=../show.wav \
    MORVANE_SHOTS=../shots MORVANE_SHOT_AT="$golden_moments,0,1000,37700,51400,84950,136300,190700,198000" \
    -- "$root/usr/bin/morvane"
  # A key in the torus (the show ends with it, status 1); a start at 1:30 in virtual time.
  run key-in-torus MORVANE_CLOCK=virtual MORVANE_KEYS=60000 MORVANE_TRACE=../trace.txt -- "$root/usr/bin/morvane"
  mkdir -p "$work/run/late-start/shots"
  run late-start MORVANE_CLOCK=virtual MORVANE_START=1:30 MORVANE_TRACE=../trace.txt MORVANE_WAV=../show.wav \
    MORVANE_SHOTS=../shots MORVANE_SHOT_AT=90000,150000 -- "$root/usr/bin/morvane"
  # Every frame as drawn, and a second of the capture as PNGs and WAV.
  frames every-frame
  run capture-folder -- "$root/usr/bin/morvane-capture" --from 50.5 --to 51.5 ../frames/
  [ -z "$reduced" ] || wait "$reduced"
  since "$arch_started" >"$work/times/$arch"

  mv "$work/run" "$work/$arch"
done
rm -rf "$root" "$bare" "$work/home"

. scripts/compare-runs.sh
compare_runs "$work" amd64 arm64 "amd64 (s)" "arm64 (s)" "arm64 against amd64"
echo "all the runs: amd64 $(cat "$work/times/amd64") s, arm64 under qemu-user $(cat "$work/times/arm64") s (two at a time)"
echo "the whole show: $(find "$work/arm64/whole-show/shots" -name '*.png' | wc -l) frame shots;" \
  "every frame: sha256 $(cut -c1-16 "$work/arm64/every-frame/frames.sha256")...," \
  "with reduced flashing $($quick && echo 'not run (--quick)' || echo "$(cut -c1-16 "$work/arm64/every-frame-reduced/frames.sha256")...")"

# ---- lintian and the figures --------------------------------------------------------------------
echo
echo "lintian $(basename "$arm64_deb"):"
lintian --tag-display-limit 0 "$arm64_deb" 2>/dev/null | tee "$work/lintian.txt" || true
grep -q '^E: ' "$work/lintian.txt" && fail "lintian finds errors in the arm64 package"
echo
echo "cross build and package: ${cross_time} s"
for deb in "$amd64_deb" "$arm64_deb"; do
  printf '%s  %s bytes  sha256 %s\n' "$(basename "$deb")" "$(stat -c %s "$deb")" "$(sha256sum "$deb" | cut -d' ' -f1)"
done
echo "Depends (arm64): $(dpkg-deb -f "$arm64_deb" Depends)"
echo
if [ "$failures" -ne 0 ]; then
  echo "check-arm64.sh: $failures differences"
  exit 1
fi
echo "check-arm64.sh: the arm64 package plays as the amd64 one, byte for byte"
