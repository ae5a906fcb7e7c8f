# Sourced by the page's benchmarks: BUSY=N runs N shell loops that never rest beside the browser
# (at the browser's own priority), as a busy machine would; they are stopped when the script
# exits, whatever happens. busy_pids holds them; stop_busy_loops stops them at once.
busy_pids=()
start_busy_loops() {
  local i
  for ((i = 0; i < ${BUSY:-0}; ++i)); do
    nice -n 0 sh -c 'while :; do :; done' &
    busy_pids+=($!)
  done
  [ ${#busy_pids[@]} -eq 0 ] || echo "busy loops beside the browser: ${#busy_pids[@]}"
}
stop_busy_loops() {
  local p
  for p in "${busy_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${busy_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  busy_pids=()
}
