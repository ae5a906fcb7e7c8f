#!/usr/bin/env bash
# Ctrl+C to morvane-capture.exe in a Windows console, under Wine (run by scripts/check-win64.sh;
# alone as well). The capture writes a video through the stand-in ffmpeg told to stall
# (tests/windows/ffmpeg_stand_in.cpp: it stops reading and is deaf to Ctrl+C), so the capture waits
# on a full pipe; Ctrl+C is typed into Wine's console window (wineconsole, on a private Xvfb) with
# xdotool. The orderly end: status 1, the video that was there untouched, nothing else left in the
# folder, the stand-in and the capture's length probe ended. Nothing is timed: the waits are
# for files and windows, with generous bounds.
#
#   scripts/win64-console-interrupt.sh WINDOWS_PROGRAMS STAND_IN_EXE WORK
#
# WINDOWS_PROGRAMS is the unzipped folder (morvane-capture.exe and the data), STAND_IN_EXE the
# stand-in built for Windows, WORK a folder for the run (made anew). WINEPREFIX is the caller's;
# Wine's server is started anew for the console (Wine's desktop keeps the display it began with)
# and stopped at the end.
set -euo pipefail
programs=$(realpath "$1")
stand_in=$(realpath "$2")
work=$(realpath -m "$3")
: "${WINEPREFIX:?WINEPREFIX names the Wine prefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

rm -rf "$work"
mkdir -p "$work"
cp -r "$programs" "$work/programs"
cp "$stand_in" "$work/programs/ffmpeg.exe"

display=:$((500 + RANDOM % 400))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
runner=
cleanup() {
  [ -z "$runner" ] || kill "$runner" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
wineserver -k >/dev/null 2>&1 || true
wineserver -w
export DISPLAY=$display
failures=()

# interrupt RUN COMMAND...: the capture started in the console by COMMAND (in programs/, writing
# out-RUN\video.mkv), Ctrl+C typed once its pipe is full; wineconsole's status (that of the
# program it ran) into RUN.status; what is left is checked.
interrupt() {
  local run=$1 waited=0 window=
  shift
  local out=$work/programs/out-$run
  mkdir -p "$out"
  echo "an earlier video" >"$out/video.mkv"
  (
    cd "$work/programs"
    status=0
    MORVANE_FFMPEG_STAND_IN_FAILS=stall wineconsole "$@" >/dev/null 2>&1 || status=$?
    echo $status >"$work/$run.status"
  ) &
  runner=$!
  # The capture has made its files and fed the stand-in until the pipe is full.
  until ls -A "$out" | grep -q '\.video\.part$' || [ $waited -ge 240 ]; do
    sleep 0.5
    waited=$((waited + 1))
  done
  until [ -n "$window" ] || [ $waited -ge 240 ]; do
    window=$(xdotool search --onlyvisible --name 'morvane-capture' 2>/dev/null | head -1 || true)
    [ -n "$window" ] || sleep 0.5
    waited=$((waited + 1))
  done
  if [ -z "$window" ]; then
    failures+=("$run: no console window with the capture in it")
  else
    sleep 3
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+c
  fi
  waited=0
  while [ ! -f "$work/$run.status" ] && [ $waited -lt 240 ]; do
    sleep 0.5
    waited=$((waited + 1))
  done
  runner=
  local left
  left=$(cd "$out" && ls -A | grep -vx video.mkv | tr '\n' ' ' || true)
  [ "$(cat "$out/video.mkv")" = "an earlier video" ] || failures+=("$run: the earlier video.mkv was changed")
  [ -z "$left" ] || failures+=("$run: left in the folder: $left")
  # The capture has ended; the stand-in, which Ctrl+C does not end, must have been ended by it, and
  # so must its length probe (the capture's program started again by its full path).
  ps -eo args >"$work/processes.txt"
  local folder="Z:${work//\//\\}\\programs\\"
  if grep -qF "${folder}ffmpeg.exe" "$work/processes.txt"; then
    failures+=("$run: the stand-in ffmpeg.exe is still running")
  fi
  if grep -qF "${folder}morvane-capture.exe" "$work/processes.txt"; then
    failures+=("$run: the capture's length probe is still running")
  fi
  echo "$run: left beside the video: ${left:-nothing}"
}

# The capture in the console itself: wineconsole ends with its status. (Through cmd /c, for its
# standard error in a file, Wine's cmd ends at the Ctrl+C and takes the console with it before the
# capture is told: the one line is seen in the console's window only.)
interrupt run morvane-capture.exe --from 50.5 'out-run\video.mkv'
status=$(cat "$work/run.status" 2>/dev/null || echo none)
[ "$status" = 1 ] || failures+=("status $status, not 1")
echo "Ctrl+C in Wine's console: status $status"
if [ ${#failures[@]} -ne 0 ]; then
  printf 'DIFFERS: Ctrl+C in the console: %s\n' "${failures[@]}"
  exit 1
fi
