#!/usr/bin/env bash
# The show played live through a real sound server: a private PulseAudio server with a null
# sink, its monitor recorded while the whole show plays headless in real time. Prints the CPU the
# show used, the share of the sound that matches the virtual run, the dropouts (count, total,
# longest), the drift of the reading error, the length of the change of song against the virtual
# run, and the error between "the show read row R" and "row R was heard" (mean, 5th and 95th
# percentile, worst) overall and per part.
#
#   bench/live_sound.sh [--hogs N] [--idle-hogs N] [--writer GB] [--stop-after S]
#     --hogs N        N busy loops run beside the show (load)
#     --writer GB     a writer fills the page cache with GB gigabytes beside the show, as a package
#                     install or a build does (dirty pages, write-back, reclaim)
#     --idle-hogs N   N busy loops in the idle scheduling class: they take no time from the show,
#                     but the processors never rest, so a wake of the show's threads does not
#                     have to bring a resting processor back first (costly on a virtual machine)
#     --stop-after S  end the show after S seconds instead of at its end
# Uses build/ (BUILD=dir for another build tree); builds what it needs there.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${BUILD:-build}
hogs=0
idle_hogs=0
writer_gb=0
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --hogs) hogs=$2; shift 2 ;;
    --idle-hogs) idle_hogs=$2; shift 2 ;;
    --writer) writer_gb=$2; shift 2 ;;
    --stop-after) args+=(--stop-after "$2"); shift 2 ;;
    *) echo "usage: $0 [--hogs N] [--idle-hogs N] [--writer GB] [--stop-after S]" >&2; exit 2 ;;
  esac
done

. scripts/install-packages.sh
install_missing_packages pulseaudio pulseaudio-utils
[ -d "$build" ] || cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target morvane morvane-live-sound data >/dev/null

work=$(mktemp -d)
hog_pids=()
cleanup() {
  for p in "${hog_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  "$top/scripts/pulse-server.sh" stop "$work/pulse" || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
server=$("$top/scripts/pulse-server.sh" start "$work/pulse")
for _ in $(seq 1 "$hogs"); do
  (while :; do :; done) &
  hog_pids+=($!)
done
if [ "$writer_gb" -gt 0 ]; then
  dd if=/dev/zero of="$work/written" bs=1M count=$((writer_gb * 1024)) status=none &
  hog_pids+=($!)
fi
for _ in $(seq 1 "$idle_hogs"); do
  chrt --idle 0 bash -c 'while :; do :; done' &
  hog_pids+=($!)
done

echo "machine: $(nproc) cores; $hogs busy loops and $idle_hogs idle-class ones beside the show; a writer of $writer_gb GB; $(uptime | sed 's/.*load/load/')"
cd "$build"
PULSE_SERVER=$server ./morvane-live-sound --work "$work/run" "${args[@]}"
echo "after: $(uptime | sed 's/.*load/load/')"
