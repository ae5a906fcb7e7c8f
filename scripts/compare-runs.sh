# Sourced by scripts/check-arm64.sh and scripts/check-win64.sh: compares the runs of two systems
# case by case and prints the table of cases.
#
#   compare_runs WORK A B HEADING_A HEADING_B HEADING_RESULT
#
# WORK/A/CASE and WORK/B/CASE are one case's folders (texts, status, files), WORK/times/A.CASE and
# WORK/times/B.CASE its times. A case whose folders differ leaves WORK/CASE.diff and adds one to
# the caller's `failures`.
compare_runs() {
  local work=$1 a=$2 b=$3 name result
  local cases
  mapfile -t cases < <( (ls "$work/$a"; ls "$work/$b") | sort -u)
  echo
  printf '%-22s %10s %12s  %s\n' case "$4" "$5" "$6"
  for name in "${cases[@]}"; do
    if diff -r "$work/$a/$name" "$work/$b/$name" >"$work/$name.diff" 2>&1; then
      result="identical (status $(cat "$work/$b/$name/status"))"
      rm "$work/$name.diff"
    else
      result="DIFFERS: see $work/$name.diff"
      failures=$((failures + 1))
    fi
    printf '%-22s %10s %12s  %s\n' "$name" "$(cat "$work/times/$a.$name" 2>/dev/null || echo -)" \
      "$(cat "$work/times/$b.$name" 2>/dev/null || echo -)" "$result"
  done
}
