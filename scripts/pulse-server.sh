#!/usr/bin/env bash
# A private PulseAudio server with one null sink ("null", described as "Null Output", 44100 Hz,
# 16-bit stereo), for
# the live sound tests and the live sound benchmark. It listens only on its own socket and
# touches no user's sound setup.
#
#   scripts/pulse-server.sh start DIR   starts it with its socket and state in DIR; prints the
#                                       server address (for PULSE_SERVER) once `pactl info` answers
#   scripts/pulse-server.sh stop DIR    stops the server started in DIR (does nothing if none)
set -euo pipefail

command=${1:-}
dir=${2:-}
if [ -z "$command" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

case "$command" in
  start)
    mkdir -p "$dir/runtime" "$dir/state" "$dir/home"
    dir=$(cd "$dir" && pwd)
    socket="$dir/native"
    rm -f "$socket"
    export PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state" HOME="$dir/home"
    unset PULSE_SERVER
    system_flag=()
    [ "$(id -u)" -eq 0 ] && system_flag=(--system=false)
    # -n: no default configuration; everything the server does is on this command line. Its
    # threads run at high priority (real-time where allowed), as a desktop's sound server does.
    pulseaudio -n "${system_flag[@]}" --high-priority=yes --realtime=yes --daemonize=no --exit-idle-time=-1 --disallow-exit \
      --log-target=file:"$dir/server.log" --use-pid-file=false \
      -L "module-null-sink sink_name=null rate=44100 format=s16le channels=2" \
      -L "module-native-protocol-unix socket=$socket auth-anonymous=1" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/server.pid"
    for _ in $(seq 1 100); do
      if PULSE_SERVER="unix:$socket" pactl info >/dev/null 2>&1; then
        echo "unix:$socket"
        exit 0
      fi
      if ! kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; then break; fi
      sleep 0.1
    done
    echo "the PulseAudio server did not start; see $dir/server.log" >&2
    kill "$(cat "$dir/server.pid")" 2>/dev/null || true
    exit 1
    ;;
  stop)
    [ -f "$dir/server.pid" ] || exit 0
    pid=$(cat "$dir/server.pid")
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/server.pid"
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
