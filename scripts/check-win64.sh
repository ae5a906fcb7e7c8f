#!/usr/bin/env bash
# Builds the Windows zip (scripts/build-win64.sh) and checks its programs under Wine against the
# native ones: the same texts and statuses for -h, a bad argument, a bad setting and missing data;
# the whole show in virtual time (trace, frame shots at the golden moments and a few more, WAV), a
# key in the torus, a start at 1:30, a second of the capture as PNG frames and WAV as drawn and
# with reduced flashing, a second of video through a stand-in for ffmpeg and that stand-in failing,
# and a run in folders and files whose names have spaces and non-ASCII letters, replacing a file
# that is there: the same files, byte for byte. Then the window and the sound: the show's last
# seconds in real time on a private Xvfb and PulseAudio server; and Ctrl+C in Wine's console.
#
#   scripts/check-win64.sh [NATIVE_BUILD]
#
# NATIVE_BUILD (default build) is the native build whose data the zip takes and whose programs the
# Windows ones are compared with (built first). The cross build is build-win64 (WIN64_BUILD), the
# Wine prefix build-win64/wine, the runs build-win64/check/{linux,windows}/CASE/ (CASE.diff beside
# them when one differs). Wine's server is stopped at the end, whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/install-packages.sh
install_missing_packages "${morvane_win64_test_packages[@]}" xvfb imagemagick pulseaudio pulseaudio-utils

native=$(realpath -m "${1:-build}")
cross=$(realpath -m "${WIN64_BUILD:-build-win64}")
now() { date +%s.%N; }
since() { awk -v from="$1" -v to="$(now)" 'BEGIN { printf "%.1f", to - from }'; }

started=$(now)
scripts/build-win64.sh "$native"
cmake --build "$native" -j2 --target morvane morvane-capture
build_time=$(since "$started")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$native/CMakeCache.txt")
zip=$cross/morvane-$version-win64.zip

work=$cross/check
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$cross/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  started=$(now)
  wineboot -i >/dev/null 2>&1
  echo "check-win64.sh: a new Wine prefix: $(since "$started") s"
fi

# The programs as a user has them: Linux's installed (bin/ and share/morvane/), Windows' unzipped
# (the data beside the programs); and each program without its data.
linux=$work/linux.tree
mkdir -p "$linux/bin" "$linux/share/morvane" "$work/bare/linux" "$work/bare/windows"
cp "$native/morvane" "$native/morvane-capture" "$linux/bin/"
cp "$native/vt.dat" "$native/intro.xm" "$native/main.xm" "$linux/share/morvane/"
cp "$native/morvane" "$work/bare/linux/"
(cd "$work" && python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall("windows.tree")' "$zip")
windows=$work/windows.tree/morvane-$version-win64
cp "$windows/morvane.exe" "$windows/morvane-capture.exe" "$work/bare/windows/"

# The programs need no DLL beside them: they import Windows' own only (the C runtime msvcrt among
# them, a part of Windows); morvane.exe is a GUI program, morvane-capture.exe a console one.
system_dlls=' ADVAPI32.dll GDI32.dll IMM32.dll KERNEL32.dll msvcrt.dll ole32.dll OLEAUT32.dll SETUPAPI.dll SHELL32.dll USER32.dll VERSION.dll WINMM.dll '
dll_failures=()
for program in morvane morvane-capture; do
  headers=$(x86_64-w64-mingw32-objdump -p "$windows/$program.exe")
  imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
  for dll in $imports; do
    [[ "$system_dlls" == *" $dll "* ]] || dll_failures+=("$program.exe imports $dll")
  done
  subsystem=$(sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*//p' <<<"$headers")
  echo "$program.exe: $subsystem, imports $(echo $imports)"
  expected='(Windows GUI)'
  [ "$program" = morvane-capture ] && expected='(Windows CUI)'
  [ "$subsystem" = "$expected" ] || dll_failures+=("$program.exe is a $subsystem program, not $expected")
done

# A stand-in for ffmpeg for each system (tests/windows/ffmpeg_stand_in.cpp): no real ffmpeg.exe is
# at hand. Linux's is first on PATH; Windows' is on Wine's PATH (WINEPATH) or beside a copy of
# morvane-capture.exe with its data (the tree "beside").
stand_in=$work/ffmpeg-stand-in
mkdir -p "$stand_in/linux" "$stand_in/windows" "$work/beside"
g++ -std=c++20 -O2 -Wall -Wextra -Werror -o "$stand_in/linux/ffmpeg" tests/windows/ffmpeg_stand_in.cpp
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror -static -o "$stand_in/windows/ffmpeg.exe" \
  tests/windows/ffmpeg_stand_in.cpp
cp -r "$windows" "$work/beside/windows"
cp "$stand_in/windows/ffmpeg.exe" "$work/beside/windows/"

golden_moments=$(sed -n '/shotTimes =/,/;/p' tests/golden/golden_show_test.cpp | tr -d ' "\n;' | sed 's/.*=//')
[ -n "$golden_moments" ] || { echo "check-win64.sh: no golden moments in tests/golden/golden_show_test.cpp" >&2; exit 1; }
mkdir -p "$work/times"

# run CASE [VAR=VALUE...] -- PROGRAM [ARGUMENTS...]: PROGRAM is morvane or morvane-capture of the
# system being run, bare-morvane (without its data) or capture-beside-ffmpeg (Windows': the
# capture with the stand-in beside it); in run/CASE/cwd, with the same environment.
run() {
  local name=$1 vars=() status=0 started program
  shift
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  program=$1
  shift
  case $system:$program in
    linux:bare-morvane) program=("$work/bare/linux/morvane") ;;
    windows:bare-morvane) program=(wine "$work/bare/windows/morvane.exe") ;;
    linux:capture-beside-ffmpeg) program=("$linux/bin/morvane-capture") ;;
    windows:capture-beside-ffmpeg) program=(wine "$work/beside/windows/morvane-capture.exe") ;;
    linux:*) program=("$linux/bin/$program") ;;
    windows:*) program=(wine "$windows/$program.exe") ;;
  esac
  local dir=$work/run/$name
  mkdir -p "$dir/cwd"
  started=$(now)
  (cd "$dir/cwd" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
    XDG_DATA_DIRS="$work/nowhere" WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="$WINEDLLOVERRIDES" \
    "${vars[@]}" "${program[@]}" "$@" </dev/null >"$dir/out.txt" 2>"$dir/err.txt") || status=$?
  echo "$status" >"$dir/status"
  since "$started" >"$work/times/$system.$name"
}

for system in linux windows; do
  rm -rf "$work/run" "$work/home"
  mkdir -p "$work/run" "$work/home"
  echo "Running the $system programs$([ "$system" = windows ] && echo ' under Wine')"
  system_started=$(now)
  # What a user types, and what is refused.
  run help -- morvane -h
  run bad-argument -- morvane -x
  run bad-setting MORVANE_CLOCK=virtual MORVANE_SOUND=rate=5 -- morvane
  run capture-help -- morvane-capture --help
  run capture-bad-option -- morvane-capture --scale 9 frames/
  # Missing data: none at all; the second song only (the intro plays, then the show stops).
  run no-data MORVANE_CLOCK=virtual MORVANE_TRACE=../trace.txt -- bare-morvane
  mkdir -p "$work/run/no-main-song/cwd"
  cp "$linux/share/morvane/vt.dat" "$linux/share/morvane/intro.xm" "$work/run/no-main-song/cwd/"
  run no-main-song MORVANE_CLOCK=virtual MORVANE_TRACE=../trace.txt -- bare-morvane
  # The whole show in virtual time: trace, frame shots at the golden moments and a few more, sound.
  mkdir -p "$work/run/whole-show/shots"
  run whole-show MORVANE_CLOCK=virtual MORVANE_TRACE=../trace.txt MORVANE_WAV=../show.wav \
    MORVANE_SHOTS=../shots MORVANE_SHOT_AT="$golden_moments,0,1000,37700,51400,84950,136300,190700,198000" -- morvane
  # A key in the torus (the show ends with it, status 1); a start at 1:30 in virtual time.
  run key-in-torus MORVANE_CLOCK=virtual MORVANE_KEYS=60000 MORVANE_TRACE=../trace.txt -- morvane
  mkdir -p "$work/run/late-start/shots"
  run late-start MORVANE_CLOCK=virtual MORVANE_START=1:30 MORVANE_TRACE=../trace.txt MORVANE_WAV=../show.wav \
    MORVANE_SHOTS=../shots MORVANE_SHOT_AT=90000,150000 -- morvane
  # A second of the capture as PNG frames and WAV, as drawn and through the flash limiter (the
  # torus's strobe).
  run capture-folder -- morvane-capture --from 50.5 --to 51.5 ../frames/
  run capture-reduced -- morvane-capture --flashing reduced --from 78.5 --to 79.5 ../frames/
  # A second of video through the stand-in ffmpeg (found on PATH), replacing a file that is there,
  # with the list of chapters; the stand-in failing as the encoder and as the muxer (found beside
  # the Windows capture): one line, status 1, the earlier file as it was, nothing left beside it.
  if [ "$system" = linux ]; then
    on_path=PATH="$stand_in/linux:/usr/bin:/bin"
    beside=$on_path
  else
    on_path=WINEPATH="Z:$stand_in/windows"
    beside=WINEPATH=
  fi
  for name in capture-video capture-encoder-fails capture-ffmpeg-fails; do
    mkdir -p "$work/run/$name"
    echo "an earlier video" >"$work/run/$name/video.mkv"
  done
  run capture-video "$on_path" -- morvane-capture --from 50.5 --to 51.5 --chapters ../chapters.txt ../video.mkv
  run capture-encoder-fails "$beside" MORVANE_FFMPEG_STAND_IN_FAILS=encoder -- capture-beside-ffmpeg \
    --from 50.5 --to 51.5 ../video.mkv
  run capture-ffmpeg-fails "$beside" MORVANE_FFMPEG_STAND_IN_FAILS=mux -- capture-beside-ffmpeg \
    --from 50.5 --to 51.5 ../video.mkv
  # Folders and files with spaces and letters beyond ASCII; a trace file that is there already is
  # replaced.
  odd="$work/run/odd names/Ünïcødé ñame"
  mkdir -p "$odd/dätä földer" "$odd/shöts"
  cp "$linux/share/morvane/"* "$odd/dätä földer/"
  echo "an earlier trace" >"$odd/tracé file.txt"
  run odd-names MORVANE_CLOCK=virtual MORVANE_DATA="$odd/dätä földer" MORVANE_TRACE="$odd/tracé file.txt" \
    MORVANE_SHOTS="$odd/shöts" MORVANE_SHOT_AT=2000 MORVANE_KEYS=3000 -- bare-morvane
  mv "$odd/tracé file.txt" "$odd/shöts" "$work/run/odd-names/"
  rm -rf "$work/run/odd names"
  since "$system_started" >"$work/times/$system"
  mv "$work/run" "$work/$system"
done
rm -rf "$work/home" "$work/linux.tree" "$work/windows.tree" "$work/beside"

# The program's own folder is named in the missing data's line: Linux's share/morvane beside
# bin/, Windows' the program's folder (Wine's Z: drive). Each is put as PROGRAM-DATA.
sed -i "s|$work/bare/linux/../share/morvane|PROGRAM-DATA|g" "$work/linux/no-data/err.txt" "$work/linux/no-main-song/err.txt"
sed -i "s|Z:$work/bare/windows|PROGRAM-DATA|g" "$work/windows/no-data/err.txt" "$work/windows/no-main-song/err.txt"

failures=0
fail() {
  echo "DIFFERS: $*"
  failures=$((failures + 1))
}

# ---- The window and the sound under Wine ---------------------------------------------------------
# The last 14 s of the show in real time with reduced flashing, in a window on a private Xvfb, its
# sound through Wine's PulseAudio driver to a private server with a null sink: the window presents pictures, the song
# plays on the device, the show ends by itself with status 0. The frames the sound came late by are
# printed, not checked: a busy machine makes them (real time under Wine, beside other work). A
# screenshot of the screen is kept (window/screen.png).
window=$work/window
mkdir -p "$window"
(cd "$work" && python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall("window.tree")' "$zip")
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
server=$(scripts/pulse-server.sh start "$window/pulse")
trap 'wineserver -k >/dev/null 2>&1 || true; kill $xvfb 2>/dev/null || true; scripts/pulse-server.sh stop "$window/pulse"' EXIT
# Wine's desktop process, started by the runs above without a display, would keep the window from
# this one: a new Wine server and desktop for it.
wineserver -k >/dev/null 2>&1 || true
wineserver -w
sleep 1
started=$(now)
(cd "$work/window.tree/morvane-$version-win64" && env DISPLAY="$display" PULSE_SERVER="$server" MORVANE_START=185 \
  MORVANE_FLASHING=reduced \
  MORVANE_ROWS="$window/rows.txt" MORVANE_PRESENT_LOG="$window/present.txt" timeout 60 wine ./morvane.exe \
  >"$window/out.txt" 2>"$window/err.txt") &
shown=$!
# Wine and the show take a while to start on a busy machine: the stream is looked for until it
# plays or the run has ended, the screenshot taken a little after.
playing=0
for _ in $(seq 120); do
  playing=$(PULSE_SERVER="$server" pactl list sink-inputs 2>/dev/null | grep -c 'application.name = "morvane.exe"' || true)
  [ "$playing" -ge 1 ] && break
  kill -0 $shown 2>/dev/null || break
  sleep 0.5
done
sleep 2
import -display "$display" -window root "$window/screen.png" 2>/dev/null || true
status=0
wait $shown || status=$?
window_time=$(since "$started")
# Wine's desktop process goes before the display does (it would say the display was lost, into
# the run's standard error, which it shares).
wineserver -k >/dev/null 2>&1 || true
wineserver -w
kill $xvfb 2>/dev/null || true
scripts/pulse-server.sh stop "$window/pulse"
rm -rf "$work/window.tree"
presents=$(grep -vc '^#' "$window/present.txt" 2>/dev/null || echo 0)
late=$(sed -n 's/^stop [0-9]* //p' "$window/rows.txt" | tail -1)
echo "window: status $status, $(head -1 "$window/present.txt" 2>/dev/null), $presents pictures presented, sound on the" \
  "server while it played: $playing stream, late frames at the song's end: ${late:-none}, $window_time s"
[ "$status" -eq 0 ] || fail "the window's run ended with status $status (see $window/err.txt)"
[ "$presents" -gt 50 ] || fail "the window presented $presents pictures"
[ "$playing" -eq 1 ] || fail "no sound stream of morvane.exe on the PulseAudio server"
[ -n "$late" ] || fail "the song's rows have no last stop line (see $window/rows.txt)"
[ ! -s "$window/err.txt" ] || fail "the window's run wrote on standard error (see $window/err.txt)"

# Without ffmpeg.exe (beside the program or on PATH) a video is refused in one line.
mkdir -p "$work/no-ffmpeg"
status=0
(cd "$work/no-ffmpeg" && env -i PATH=/usr/bin:/bin WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all \
  wine "$work/bare/windows/morvane-capture.exe" out.mp4 >out.txt 2>err.txt) || status=$?
expected="morvane-capture: ffmpeg.exe is neither beside morvane-capture.exe nor on PATH; it encodes .mp4 and .mkv (a folder output/ needs none)"
[ "$status" -eq 1 ] && [ "$(cat "$work/no-ffmpeg/err.txt")" = "$expected" ] && [ ! -s "$work/no-ffmpeg/out.txt" ] ||
  fail "morvane-capture.exe without ffmpeg.exe: status $status, $(cat "$work/no-ffmpeg/err.txt")"
echo "no ffmpeg.exe: status $status, $(cat "$work/no-ffmpeg/err.txt")"

# The capture's length probe (its progress bar's time left; Linux forks a copy instead): the
# capture started with MORVANE_CAPTURE_LENGTH_PROBE=1 writes the show's length in ns, which ends
# where the whole show's trace says it shuts down.
(cd "$work" && python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall("probe.tree")' "$zip")
status=0
(cd "$work/probe.tree/morvane-$version-win64" && env -i PATH=/usr/bin:/bin WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all \
  MORVANE_CAPTURE_LENGTH_PROBE=1 wine ./morvane-capture.exe >"$work/probe.bin" 2>"$work/probe.err") || status=$?
probed=$(od -An -t d8 "$work/probe.bin" | tr -d ' ')
traced=$(sed -n 's/^\([0-9]*\) shutdown .*/\1/p' "$work/linux/whole-show/trace.txt")
echo "length probe: status $status, $probed ns; the trace's shutdown at $traced ms"
[ "$status" -eq 0 ] && [ "$(stat -c %s "$work/probe.bin")" -eq 8 ] && [ $((probed / 1000000)) = "$traced" ] &&
  [ ! -s "$work/probe.err" ] || fail "the length probe: status $status, $probed ns, not $traced ms"
rm -rf "$work/probe.tree"

# Ctrl+C in Wine's console during a capture whose ffmpeg.exe has stopped reading: the orderly end
# (scripts/win64-console-interrupt.sh).
(cd "$work" && python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall("console.tree")' "$zip")
started=$(now)
scripts/win64-console-interrupt.sh "$work/console.tree/morvane-$version-win64" "$stand_in/windows/ffmpeg.exe" \
  "$work/console" || failures=$((failures + 1))
echo "console: $(since "$started") s"
rm -rf "$work/console.tree"

for failure in "${dll_failures[@]}"; do fail "$failure"; done

. scripts/compare-runs.sh
compare_runs "$work" linux windows "Linux (s)" "Windows (s)" "Windows against Linux"
echo "all the runs: Linux $(cat "$work/times/linux") s, Windows under Wine $(cat "$work/times/windows") s;" \
  "$(find "$work/windows/whole-show/shots" -name '*.png' | wc -l) frame shots of the whole show"
echo "build (the libraries, the programs, the zip, the native programs): ${build_time} s"
printf '%s  %s bytes  sha256 %s\n' "$(basename "$zip")" "$(stat -c %s "$zip")" "$(sha256sum "$zip" | cut -d' ' -f1)"
if [ "$failures" -ne 0 ]; then
  echo "check-win64.sh: $failures differences"
  exit 1
fi
echo "check-win64.sh: the Windows programs under Wine write what the Linux ones write, byte for byte"
