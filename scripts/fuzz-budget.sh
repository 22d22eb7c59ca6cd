#!/usr/bin/env bash
# Runs one fuzz target until it has spent a budget of CPU seconds (user and
# system, as time(1) counts them), in pieces of up to ten minutes, with two
# processes sharing one corpus; then minimises the corpus by coverage edges
# into fuzz/seeds/TARGET (the seeds kept there stay). Each piece's figures
# go to build-fuzz/budget-TARGET.log; a finding stops the run.
#   scripts/fuzz-budget.sh TARGET [SECONDS]     (default 3600)
# Build the targets first: scripts/fuzz.sh --brief.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: scripts/fuzz-budget.sh TARGET [SECONDS]}
budget=${2:-3600}
dir=build-fuzz
binary=$dir/fuzz/kes_fuzz_$target
corpus=$dir/corpus/$target
ledger=$dir/budget-$target.log
[ -x "$binary" ] || { echo "no $binary: run scripts/fuzz.sh --brief first" >&2; exit 2; }
mkdir -p "$corpus" "$dir/artifacts-$target"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

spent() { awk '{s += $2} END {printf "%d", s + 0}' "$ledger" 2>/dev/null || echo 0; }

piece=0
while [ "$(spent)" -lt "$budget" ]; do
  piece=$((piece + 1))
  wall=$(( ($budget - $(spent)) / 2 + 5 ))
  [ "$wall" -gt 600 ] && wall=600
  pids=()
  for worker in 1 2; do
    /usr/bin/time -o "$dir/piece-$worker.time" -f '%U %S' \
      "$binary" -max_total_time="$wall" -timeout=30 -malloc_limit_mb=256 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts-$target/" "$corpus" "fuzz/seeds/$target" \
      >"$dir/piece-$worker.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for worker in 1 2; do
    status=0
    wait "${pids[$((worker - 1))]}" || status=$?
    cpu=$(awk '{printf "%d", $1 + $2}' "$dir/piece-$worker.time" | tail -n 1)
    runs=$(sed -n 's/.*number_of_executed_units: //p' "$dir/piece-$worker.log")
    cov=$(grep -o 'cov: [0-9]*' "$dir/piece-$worker.log" | tail -n 1 | cut -d' ' -f2)
    echo "piece-$piece.$worker $cpu runs=$runs cov=$cov status=$status" >>"$ledger"
    [ "$status" -eq 0 ] || { failed=1; cp "$dir/piece-$worker.log" "$dir/finding-$piece.$worker.log"; }
  done
  [ "$failed" -eq 0 ] || { echo "a finding: see $dir/finding-*.log and $dir/artifacts-$target/" >&2; exit 1; }
done
echo "$target: $(spent) CPU seconds spent; minimising into fuzz/seeds/$target"
"$binary" -merge=1 -use_counters=0 -timeout=30 -malloc_limit_mb=256 -rss_limit_mb=2048 \
  "fuzz/seeds/$target" "$corpus" >"$dir/merge-$target.log" 2>&1
tail -n 1 "$dir/merge-$target.log"
