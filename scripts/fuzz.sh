#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers) into build-fuzz/ and runs each one: about 20 seconds with
# --brief, 5 minutes otherwise (KES_FUZZ_SECONDS overrides). Inputs that grow
# coverage collect in build-fuzz/corpus/; fuzz/seeds/ starts each target off.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${KES_FUZZ_SECONDS:-300}
if [ "${1:-}" = "--brief" ]; then
  seconds=${KES_FUZZ_SECONDS:-20}
fi

dir=build-fuzz
cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DKES_FUZZ=ON -DKES_SANITIZE=ON \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
targets=(trailer container string zip package)
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/kes_fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  corpus=$dir/corpus/$target
  mkdir -p "$corpus"
  echo "== fuzzing $target for ${seconds}s"
  # A single allocation above 256 MB counts as a failure: no length or count
  # read from a package may size one.
  status=0
  "$dir/fuzz/kes_fuzz_$target" -max_total_time="$seconds" -malloc_limit_mb=256 \
    -rss_limit_mb=2048 -artifact_prefix="$dir/" "$corpus" "fuzz/seeds/$target" \
    >"$dir/$target.log" 2>&1 || status=$?
  grep -E 'DONE|ERROR|SUMMARY|artifact' "$dir/$target.log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz target $target failed (status $status); log: $dir/$target.log" >&2
    exit 1
  fi
done
