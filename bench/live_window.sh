#!/usr/bin/env bash
# The whole show played live in a window on a private Xvfb display, against a virtual run of the
# same show. Prints the CPU the process used (all threads, and by thread), what the X server
# used beside it, per part the new pictures presented against the distinct pictures of the
# virtual run, and per part the length against the virtual run's.
#
#   bench/live_window.sh [--screen WxH] [--fullscreen] [--shots DIR] [--stop-after S]
#     --screen WxH    the Xvfb screen (default 1280x800); the window opens at 960x720
#     --fullscreen    F11 once the window shows: the picture fills the screen
#     --shots DIR     also saves the screen as DIR/<ms>.png at a few moments where the picture
#                     holds still (for comparing how the window draws it)
#     --stop-after S  ends the show after S seconds (SIGTERM) instead of at its end
# The sound is MORVANE_SOUND=device=none unless MORVANE_SOUND is set. Uses build/ (BUILD=dir for
# another build tree) and builds what it needs there; a BUILD folder that is not a build tree is
# used as it is (it holds morvane, morvane-capture and the data). The window writes every present to
# MORVANE_PRESENT_LOG (machine time, the refresh whose picture it shows, new pictures dropped so
# far: replaced by a newer one before the window took them).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${BUILD:-build}
screen=1280x800
fullscreen=0
shots=""
stop_after=""
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --fullscreen) fullscreen=1; shift ;;
    --shots) shots=$(realpath -m "$2"); shift 2 ;;
    --stop-after) stop_after=$2; shift 2 ;;
    *) echo "usage: $0 [--screen WxH] [--fullscreen] [--shots DIR] [--stop-after S]" >&2; exit 2 ;;
  esac
done

. scripts/install-packages.sh
install_missing_packages xvfb xdotool imagemagick
[ -d "$build" ] || cmake -S . -B "$build" >/dev/null
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" -j2 --target morvane morvane-capture data >/dev/null
fi
build=$(realpath "$build")

work=$(mktemp -d)
xvfb_pid=""
show_pid=""
helper_pids=()
cleanup() {
  for p in "${helper_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# ---- the virtual run: part times, and the refreshes that scan out a picture unlike the one before
cd "$build"
MORVANE_CLOCK=virtual MORVANE_TRACE="$work/virtual.trace" ./morvane >/dev/null
# Through a pipe: a FIFO that ffmpeg has not opened yet has no reader, and the capture refuses it.
./morvane-capture --square-pixels --raw-video /dev/stdout 2>/dev/null |
  ffmpeg -hide_banner -loglevel error -f rawvideo -pix_fmt rgb24 -s 320x200 -r 70 -i pipe:0 \
    -f framemd5 "$work/frames.md5"
# Frame j of the capture is refresh j.
grep -v '^#' "$work/frames.md5" | awk -F', *' '$6 != prev { print $2 } { prev = $6 }' >"$work/virtual.pictures"

# ---- the live run
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
clk=$(getconf CLK_TCK)
cpu_of() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
xvfb_before=$(cpu_of "$xvfb_pid")

echo "machine: $(nproc) cores; screen $screen$([ $fullscreen = 1 ] && echo ', fullscreen'); sound ${MORVANE_SOUND:-device=none}; $(uptime | sed 's/.*load/load/')"
(
  MORVANE_SOUND=${MORVANE_SOUND:-device=none} MORVANE_TRACE="$work/live.trace" \
    MORVANE_PRESENT_LOG="$work/presents" ./morvane >"$work/out" 2>"$work/err" &
  echo $! >"$work/pid"
  set +e
  wait $!
  echo $? >"$work/status"
  times >"$work/times"
) &
runner=$!
for _ in $(seq 1 100); do [ -s "$work/pid" ] && break; sleep 0.05; done
show_pid=$(cat "$work/pid")

# CPU by thread: every thread's utime + stime, sampled until the process ends (the last sample
# of a thread that ended early is its total).
(
  while [ -d "/proc/$show_pid/task" ]; do
    for t in /proc/"$show_pid"/task/*; do
      line=""
      read -r line <"$t/stat" 2>/dev/null || continue
      echo "${t##*/} $line"
    done
    sleep 0.25
  done
) >"$work/threads" 2>/dev/null &
helper_pids+=($!)

window=""
if [ $fullscreen = 1 ] || [ -n "$shots" ]; then
  window=$(xdotool search --sync --onlyvisible --name '^morvane$' | head -1)
fi
if [ $fullscreen = 1 ]; then
  xdotool windowfocus --sync "$window" key F11
  sleep 1
  # Without a window manager (bare Xvfb) nothing takes the window to fullscreen: it is given
  # the whole screen as a window manager would.
  if xwininfo -id "$window" | grep -q "Width: 960"; then
    xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" "${screen%x*}" "${screen#*x}"
  fi
  echo "window: $(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
fi
if [ -n "$shots" ]; then
  mkdir -p "$shots"
  # Mid-way through stretches where the picture holds still for a few seconds.
  (
    start=$(awk '{ print $22 }' "/proc/$show_pid/stat")
    for ms in 32000 44000 120500 160000 194000; do
      while [ -d "/proc/$show_pid" ]; do
        now=$(awk -v s="$start" -v c="$clk" '{ print int(($1 - s / c) * 1000) }' /proc/uptime)
        [ "$now" -ge "$ms" ] && break
        sleep 0.2
      done
      [ -d "/proc/$show_pid" ] && import -window root "$shots/$ms.png"
    done
  ) &
  helper_pids+=($!)
fi
if [ -n "$stop_after" ]; then
  (sleep "$stop_after"; kill -TERM "$show_pid" 2>/dev/null) &
  helper_pids+=($!)
fi

wait "$runner"
show_pid=""
xvfb_after=$(cpu_of "$xvfb_pid")
[ -n "$shots" ] && wait "${helper_pids[@]}" 2>/dev/null || true

echo "exit status $(cat "$work/status"); after: $(uptime | sed 's/.*load/load/')"
# `times` prints the shell's own times, then those of its children: the show.
awk -v x="$(( xvfb_after - xvfb_before ))" -v clk="$clk" -v end="$(awk '$2 == "shutdown" { print $1 }' "$work/live.trace")" '
  function sec(s,   m) { m = s; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", s); sub(/s$/, "", s); return m * 60 + s }
  NR == 2 { u = sec($1); s = sec($2)
            printf "CPU: %.2f s (user %.2f, system %.2f) over %.1f s = %.1f %% of one core; Xvfb beside it: %.2f s\n",
                   u + s, u, s, end / 1000, (u + s) * 100000 / end, x / clk }' "$work/times"
awk -v clk="$clk" '
  { tid = $1; line = $0; sub(/^[0-9]+ [0-9]+ \(/, "", line); name = line; sub(/\) .*$/, "", name)
    sub(/^.*\) /, "", line); split(line, f, " "); cpu[tid] = (f[12] + f[13]) / clk; who[tid] = name }
  END { for (t in cpu) { byname[who[t]] += cpu[t]; count[who[t]]++ }
        for (n in byname) printf "  %-16s %2d thread(s) %8.2f s\n", n, count[n], byname[n] }' "$work/threads" | sort -k4 -rn

# Per part: length live and virtual; distinct pictures of the virtual run against the distinct
# pictures the window presented in the live run.
awk -v vpics="$work/virtual.pictures" -v presents="$work/presents" -v vtrace="$work/virtual.trace" '
  function ms(refresh) { return refresh * 1000 / 70 }
  BEGIN {
    while ((getline l < vtrace) > 0) { split(l, f, " "); if (f[2] == "enter") ve[f[3]] = f[1]; if (f[2] == "leave") vl[f[3]] = f[1] }
    while ((getline l < vpics) > 0) vp[++nv] = ms(l + 0)
    while ((getline l < presents) > 0) {
      if (l ~ /^#/) { sub(/^# */, "", l); print "drawn by " l; continue }
      split(l, f, " "); ++allPresents
      if (!(f[2] in seen)) { seen[f[2]] = 1; lp[++nl] = ms(f[2] + 0) }
      pt[allPresents] = f[1] / 1e6; pd[allPresents] = f[3] + 0
    }
    printf "%-20s %10s %10s %7s %9s %9s %7s %8s\n", "part", "virtual s", "live s", "diff %", "pictures", "presented", "%", "dropped"
  }
  function droppedBy(t,   k, d) { d = 0; for (k = 1; k <= allPresents && pt[k] < t; ++k) d = pd[k]; return d }
  $2 == "enter" { le[$3] = $1; order[++np] = $3 }
  $2 == "leave" { ll[$3] = $1 }
  END {
    for (i = 1; i <= np; ++i) {
      p = order[i]
      if (!(p in ll)) continue; vlen = vl[p] - ve[p]; llen = ll[p] - le[p]; a = 0; b = 0
      for (k = 1; k <= nv; ++k) if (vp[k] >= ve[p] && vp[k] < vl[p]) ++a
      for (k = 1; k <= nl; ++k) if (lp[k] >= le[p] && lp[k] < ll[p]) ++b
      printf "%-20s %10.3f %10.3f %+7.2f %9d %9d %7.1f %8d\n", p, vlen / 1000, llen / 1000, (llen - vlen) * 100 / vlen, a, b,
             a ? b * 100 / a : 100, droppedBy(ll[p]) - droppedBy(le[p])
    }
    printf "presents: %d in all, %d new pictures\n", allPresents, nl
  }' "$work/live.trace"
awk '$2 == "shutdown" { print "show ends: " $1 " ms" }' "$work/virtual.trace" | sed 's/^/virtual /'
awk '$2 == "shutdown" { print "show ends: " $1 " ms" }' "$work/live.trace" | sed 's/^/live    /'
[ -s "$work/err" ] && sed 's/^/stderr: /' "$work/err"
exit 0
