#!/usr/bin/env bash
# How long a late start takes: from the moment the program is started with MORVANE_START=S to
# the first picture its window presents (the first present line of MORVANE_PRESENT_LOG, whose
# last column is the host's monotonic clock), on a private Xvfb display. Also the way there
# alone: a virtual run that ends at S (a key at S in virtual time, so the show ends at its next
# key check after S), as the headless figure.
#
#   bench/start_at.sh [--start S] [--runs N]
#     --start S   the moment to start at (default 190, in the scroller)
#     --runs N    runs to take the median of (default 5)
# The sound is MORVANE_SOUND=device=none unless MORVANE_SOUND is set. Uses build/ (BUILD=dir for
# another build tree) and builds what it needs there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
start=190
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --start) start=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--start S] [--runs N]" >&2; exit 2 ;;
  esac
done

. scripts/install-packages.sh
install_missing_packages xvfb python3
[ -d "$build" ] || cmake -S . -B "$build" >/dev/null
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" -j2 --target morvane data >/dev/null
fi
build=$(realpath "$build")

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }

echo "machine: $(nproc) cores; start at $start s; sound ${MORVANE_SOUND:-device=none}; $(uptime | sed 's/.*load/load/')"
DISPLAY=":$(cat "$work/display")" BUILD="$build" START="$start" RUNS="$runs" WORK="$work" python3 - <<'EOF'
import glob, os, resource, signal, statistics, subprocess, time

build, start, runs, work = os.environ["BUILD"], os.environ["START"], int(os.environ["RUNS"]), os.environ["WORK"]
program = os.path.join(build, "morvane")

def first_present(log):
    # The log is written aside (".NAME.PID.part" beside it) until the run ends.
    aside = glob.glob(os.path.join(os.path.dirname(log), "." + os.path.basename(log) + ".*.part"))
    try:
        with open(log if os.path.exists(log) or not aside else aside[0]) as f:
            for line in f:
                fields = line.split()
                if line.startswith("#") or len(fields) < 4:
                    continue
                return int(fields[3])
    except FileNotFoundError:
        pass
    return None

window, headless, cpu = [], [], []
for run in range(runs):
    log = os.path.join(work, "presents-%d" % run)
    env = dict(os.environ, MORVANE_START=start, MORVANE_PRESENT_LOG=log,
               MORVANE_SOUND=os.environ.get("MORVANE_SOUND", "device=none"))
    began = time.monotonic_ns()
    show = subprocess.Popen([program], cwd=build, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = None
    deadline = began + 30 * 10**9
    while shown is None and show.poll() is None and time.monotonic_ns() < deadline:
        time.sleep(0.01)
        shown = first_present(log)
    show.send_signal(signal.SIGTERM)
    show.wait(timeout=30)
    shown = shown or first_present(log)
    if shown is None:
        print("run %d: no picture was presented" % (run + 1))
        continue
    window.append((shown - began) / 1e6)

    minutes, _, seconds = start.rpartition(":")
    key_ms = str(int((int(minutes or 0) * 60 + float(seconds)) * 1000))
    began = time.monotonic_ns()
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([program], cwd=build, env=dict(os.environ, MORVANE_CLOCK="virtual", MORVANE_KEYS=key_ms),
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    headless.append((time.monotonic_ns() - began) / 1e6)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu.append((after.ru_utime + after.ru_stime - used.ru_utime - used.ru_stime) * 1000)

if window:
    print("process start to the window's first picture: median %.0f ms (of %d: %s)" %
          (statistics.median(window), len(window), ", ".join("%.0f" % w for w in window)))
if headless:
    print("virtual run to the show's first key check after %s s: median %.0f ms (%s)" %
          (start, statistics.median(headless), ", ".join("%.0f" % h for h in headless)))
    print("  of which the processor: median %.0f ms (a busy machine stretches the rest)" % statistics.median(cpu))
EOF
