#!/usr/bin/env bash
# The install into a Wine prefix against the install into the modelled
# machine, same package: the sample screensaver, and FILES files of 1 to
# 8 KiB in the Windows folder (a value each in the product's key, so that the
# cost of writing Wine's registry files whole shows). Each install starts on
# a fresh machine: an empty root, or a hard-linked copy of one prefix made
# once (its registry files copied). Prints a table; the median of
# KES_BENCH_RUNS runs (default 3).
#   bash bench/wine-prefix.sh [FILES]   (default 200)
# KES_BENCH_BUILD: build folder (default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${KES_BENCH_BUILD:-build-bench}
runs=${KES_BENCH_RUNS:-3}
count=${1:-200}
command -v wineboot >/dev/null || { echo "bench: Wine is missing (scripts/install-deps.sh)" >&2; exit 1; }
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target kessetup kespack >/dev/null
kessetup=$repo/$build/WinApps/KesSetup/kessetup
kespack=$repo/$build/tools/kespack/kespack
work=$(mktemp -d)
cleanup() {
  for prefix in "$work"/template "$work"/prefix-*; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix timeout 30 wineserver -k 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

WINEPREFIX=$work/template WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= \
  timeout 240 wineboot -i >/dev/null 2>&1
WINEPREFIX=$work/template timeout 60 wineserver -w

mkdir -p "$work/files"
cp samples/saver/Uninstall.exe samples/saver/Sample.scr "$work/files/"
python3 - "$work/files" "$count" <<'PY'
import os, random, sys
random.seed(28)
for i in range(int(sys.argv[2])):
    with open(os.path.join(sys.argv[1], f"F{i:05d}.dat"), "wb") as f:
        f.write(os.urandom(random.randint(1024, 8192)))
PY
{
  echo "product = Bench Wine"
  echo "file = windows main Sample.scr"
  echo "file = windows uninstaller Uninstall.exe"
  for ((i = 0; i < count; i++)); do printf 'file = windows plain F%05d.dat\n' "$i"; done
} >"$work/manifest"
"$kespack" "$work/manifest" --files "$work/files" -o "$work/media" --package-only >/dev/null
printf 'next\nuntick 1018\nfinish\n' >"$work/script"

fresh_prefix() {
  rm -rf "$1"
  cp -al "$work/template" "$1"
  for reg in "$work"/template/*.reg; do
    rm "$1/$(basename "$reg")"
    cp "$reg" "$1/"
  done
}

# Seconds of one headless install into the machine at $1.
install_once() {
  local start end
  start=$(date +%s.%N)
  KES_ROOT=$1 KES_UI=headless KES_UI_SCRIPT=$work/script KES_UI_TRANSCRIPT=$work/transcript \
    "$kessetup" "$work/media/package.dat"
  end=$(date +%s.%N)
  grep -q '^result: installed' "$work/transcript" || { echo "bench: the install failed" >&2; exit 1; }
  python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$start" "$end"
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

modelled=()
prefixed=()
for ((run = 0; run < runs; run++)); do
  rm -rf "$work/modelled-$run"
  modelled+=("$(install_once "$work/modelled-$run")")
  fresh_prefix "$work/prefix-$run"
  prefixed+=("$(install_once "$work/prefix-$run")")
done
m=$(printf '%s\n' "${modelled[@]}" | median)
p=$(printf '%s\n' "${prefixed[@]}" | median)
echo "| package | modelled machine | Wine prefix | ratio |"
echo "|---|---|---|---|"
python3 -c "import sys; m, p = map(float, sys.argv[2:]); print(f'| {sys.argv[1]} files | {m:.3f} s | {p:.3f} s | {p / m:.1f} x |')" \
  "$((count + 2))" "$m" "$p"
