#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test twice: once in an
# optimised build, once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
passed=0
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DKES_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 | tee "$dir/ctest.log"
  passed=$((passed + $(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$dir/ctest.log")))
}

echo "== optimised build"
# No debug information here: the sanitizer build below has it, and leaving it
# out saves a good part of the compile time.
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"

echo "== sanitizer build (address, undefined)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DKES_SANITIZE=ON

if [ -x scripts/fuzz.sh ]; then
  echo "== brief fuzzing"
  bash scripts/fuzz.sh --brief
fi

# Both suites passed (a failure stops the script above): one closing line for them.
echo "tests: $passed passed, 0 failed"
