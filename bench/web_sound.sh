#!/usr/bin/env bash
# The whole show in headless Chromium and Firefox ESR, each playing on a private PulseAudio
# server's null sink while its monitor is recorded (as bench/live_sound.sh does for the native
# program). Prints per browser the silences in the recording (runs of 10 ms or more of exact
# zeros) beside those of the virtual run's own sound, the silence the page counted in
# lateFrames(), and each part's start against the native virtual run.
# Usage: bench/web_sound.sh [--live|--tone|--no-output] [chromium|firefox ...]   (default both; 200 s each)
#   --live  also plays the native program live on the same server first (200 s more) and
#           prints each part's start against that run too: the native program has its own
#           output latency and change of song, so this is the like-for-like comparison
#   --tone  plays no show: a blank page plays a steady tone for 200 s through an audio context
#           made as the page makes it (bench/browser_tone.js), so the silences in the recording
#           are those of the browser's own output on this machine; TONE_LATENCY=HINT sets
#           another latency hint (seconds, or playback, balanced, interactive)
#   --no-output  the browser finds no sound server at all (nothing is recorded)
#   WEB=DIR plays another build of the page than build/web/.
#   QUERY=?... opens the page with that query (?worker=0: the show on the page's thread).
#   SPAN=torus plays only the dot torus (from t=Torus to its end, about 35 s) instead of the
#           whole show, and the tone for as long.
#   BUSY=N runs N busy loops beside the browser (bench/busy_loops.sh).
#   OFFSETS=1 also prints how far the sound is ahead of the picture at each part's first picture
#           and over all pictures (the show in a worker only).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
live=0
tone=0
if [ "${1:-}" = --live ]; then live=1; shift; fi
if [ "${1:-}" = --tone ]; then tone=1; shift; fi
no_output=0
if [ "${1:-}" = --no-output ]; then no_output=1; shift; fi
browsers=("$@")
[ ${#browsers[@]} -gt 0 ] || browsers=(chromium firefox)
web=${WEB:-build/web}
[ $tone = 1 ] || [ -f "$web/morvane.wasm" ] || { echo "bench/web_sound.sh: build $web first (scripts/build-web.sh)" >&2; exit 1; }
. tests/web/setup.sh
. bench/busy_loops.sh
work=$(mktemp -d)
recorder=
span=()
tone_seconds=200
if [ "${SPAN:-}" = torus ]; then
  span=(--from Torus --until 84928)
  tone_seconds=40
fi
cleanup() {
  stop_busy_loops
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null || true
  scripts/pulse-server.sh stop "$work/pulse" || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# record NAME COMMAND...: runs COMMAND on the server while its sink's monitor is recorded, then
# prints the silences in the recording.
record() {
  local name=$1
  shift
  parec --server="$server" -d null.monitor --format=s16le --rate=44100 --channels=2 --raw >"$work/$name.raw" &
  recorder=$!
  PULSE_SERVER=$server NODE_PATH=$web_node_modules "$@"
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  recorder=
  node bench/silences.js "$work/$name.raw"
}

if [ $tone = 1 ]; then
  server=$(scripts/pulse-server.sh start "$work/pulse")
  echo "uptime: $(uptime)"
  start_busy_loops
  for b in "${browsers[@]}"; do
    record "$b" node bench/browser_tone.js "$b" $tone_seconds ${TONE_LATENCY:+"$TONE_LATENCY"}
  done
  exit 0
fi

# The native virtual run: its trace and its sound.
(cd "$work" && for f in vt.dat intro.xm main.xm; do ln -s "$top/build/$f" .; done &&
  MORVANE_CLOCK=virtual MORVANE_TRACE=native.trace MORVANE_WAV=native.wav "$top/build/morvane" >/dev/null)
node bench/silences.js "$work/native.wav"

server=$(scripts/pulse-server.sh start "$work/pulse")
echo "uptime: $(uptime)"
live_trace=
if [ $live = 1 ]; then
  # Headless and on the server's default sink, whatever the caller's desktop or settings.
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u MORVANE_SOUND PULSE_SERVER=$server \
    MORVANE_TRACE=live.trace "$top/build/morvane" >/dev/null 2>&1)
  live_trace=$work/live.trace
  echo "native, live: $(NODE_PATH= node bench/web_sound.js --compare "$work/native.trace" "$live_trace")"
fi
start_busy_loops
for b in "${browsers[@]}"; do
  if [ $no_output = 1 ]; then
    PULSE_SERVER=unix:$work/no-server-here NODE_PATH=$web_node_modules node bench/web_sound.js "$web" "$work/native.trace" "$b" \
      --query "${QUERY:-}" "${span[@]}" ${OFFSETS:+--offsets}
    continue
  fi
  record "$b" node bench/web_sound.js "$web" "$work/native.trace" "$b" ${live_trace:+"$live_trace"} \
    --query "${QUERY:-}" "${span[@]}" ${OFFSETS:+--offsets}
done
