#!/usr/bin/env bash
# Whole-process figures of the setup program: it installs packages headless,
# and in the same run cat joins the same disk files and unzip and bsdtar
# extract the same archive. Prints two tables (also kept in $work/results.md):
# the whole job against cat followed by bsdtar, and the install's phases
# against each peer.
#   bash bench/run.sh [large|spread|small|tiny|huge|medium ...]
#   default: large spread small tiny huge
# KES_BENCH_BUILD: build folder (default build-bench); KES_BENCH_WORK: scratch
# folder for the data (default $KES_BENCH_BUILD/bench-data, about 8 GiB);
# KES_BENCH_RUNS: runs of each measurement, the median reported (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${KES_BENCH_BUILD:-build-bench}
work=${KES_BENCH_WORK:-$build/bench-data}
runs=${KES_BENCH_RUNS:-3}
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(large spread small tiny huge)

for tool in unzip bsdtar zip python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target kessetup kespack kesmachine >/dev/null
kespack=$repo/$build/tools/kespack/kespack
kesmachine=$repo/$build/tools/kesmachine/kesmachine
mkdir -p "$work"
work=$(cd "$work" && pwd)

now() { date +%s.%N; }
since() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$(now)"; }
size_of() { du -cb "$@" | tail -1 | cut -f1; }
peak_kib() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }

# The case's files and its archive (Info-ZIP, default level), made once, and
# its package, made on every run: the package carries its own copy of the
# setup program, which must be the one just built.
prepare() {
  local name=$1 disks=$2 dir=$work/$1
  if [ ! -f "$dir/ready" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    python3 bench/make_case.py "$name" "$dir/files"
    (cd "$dir/files" && zip -q -r "$dir/archive.zip" .)
    {
      echo "product = Bench $name"
      echo "disks = $disks"
      # A product has one main file: the first one takes that role.
      role=main
      while read -r file; do
        echo "file = windows $role $file"
        role=plain
      done <"$dir/names.txt"
    } >"$dir/manifest"
    touch "$dir/ready"
  fi
  rm -rf "$dir/package"
  "$kespack" "$dir/manifest" --zip "$dir/archive.zip" -o "$dir/package" >/dev/null
}

# One install of the case: its total, data assembly and file installation
# times and its peak memory, timed from outside through inotify on its temp
# folder: the data assembly runs from the temporary archive's creation to its
# last close after writing, the file installation from there to its deletion.
install_once() {
  local name=$1 dir=$work/$1
  local machine=$dir/machine
  rm -rf "$machine" "$dir/phases" "$dir/watch.ready"
  mkdir -p "$machine/C/WINDOWS/TEMP"
  python3 "$repo/bench/phase_watch.py" "$machine/C/WINDOWS/TEMP" "$dir/phases" 2>"$dir/watch.ready" &
  local watcher=$!
  until grep -q ready "$dir/watch.ready" 2>/dev/null; do sleep 0.05; done
  local start
  start=$(now)
  KES_ROOT=$machine KES_UI=headless KES_UI_SCRIPT=$dir/script KES_UI_TRANSCRIPT=$dir/transcript \
    /usr/bin/time -v -o "$dir/setup.time" "$dir/package/setup.exe"
  local total
  total=$(since "$start")
  kill "$watcher"
  wait "$watcher" || true
  grep -q "finished" "$dir/transcript" || grep -qi "completed\|finish" "$dir/transcript" || {
    echo "bench: the $name install did not finish; see $dir/transcript" >&2; exit 1; }
  grep -q None "$dir/phases" && { echo "bench: no temporary archive seen for $name" >&2; exit 1; }
  python3 - "$start" "$dir/phases" "$total" "$(peak_kib "$dir/setup.time")" <<'PY'
import sys
start = float(sys.argv[1])
created, written, deleted = map(float, open(sys.argv[2]).read().split())
print(f"{sys.argv[3]} {written - created:.3f} {deleted - written:.3f} {sys.argv[4]}")
PY
  rm -rf "$machine"
}

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One row of the whole job: the install from process start to exit against
# cat joining the disk files followed by bsdtar extracting the archive,
# paired run by run (bench/whole_job.py).
whole_job() {
  local name=$1 dir=$work/$1
  printf 'next\nuntick 1018\nfinish\n' >"$dir/script"
  local parts=("$dir"/package/disk*.dat)
  [ -e "${parts[0]}" ] || parts=()
  # A machine in use: its folders and registry made, nothing installed.
  rm -rf "$dir/template"
  mkdir -p "$dir/template/C"
  KES_ROOT=$dir/template "$kesmachine" products >/dev/null
  local figures
  figures=$(python3 "$repo/bench/whole_job.py" "$runs" "$dir/template" "$dir/machine" "$dir/script" "$dir/transcript" \
    "$dir/bsdtar" "$dir/joined" "$dir/archive.zip" "$dir/package/setup.exe" "${parts[@]}")
  read -r setup peer ratio setup_cpu peer_cpu cpu_ratio peak <<<"$figures"
  printf '| %s | %.3f s | %.3f s | %.2f x | %.3f s | %.3f s | %.2f x | %.1f MiB |\n' "$name" "$setup" "$peer" \
    "$ratio" "$setup_cpu" "$peer_cpu" "$cpu_ratio" "$(python3 -c "print($peak / 1024)")" >>"$work/whole.md"
}

# One row: the setup's install and the peers on the same data, each run
# $runs times; every figure is the median of its runs (the machine is shared).
measure() {
  local name=$1 dir=$work/$1
  printf 'next\nuntick 1018\nfinish\n' >"$dir/script"
  local parts=("$dir/package/setup.exe")
  for d in "$dir"/package/disk*.dat; do [ -e "$d" ] && parts+=("$d"); done
  : >"$dir/runs"
  for _ in $(seq "$runs"); do
    sync  # what earlier runs wrote is not flushed while this one is timed
    local install
    install=$(install_once "$name")
    local start
    start=$(now); cat "${parts[@]}" >"$dir/joined"; local cat_time; cat_time=$(since "$start")
    rm -rf "$dir/unzip" "$dir/bsdtar"
    mkdir -p "$dir/unzip" "$dir/bsdtar"
    start=$(now); unzip -o -q "$dir/archive.zip" -d "$dir/unzip"; local unzip_time; unzip_time=$(since "$start")
    start=$(now); bsdtar -xf "$dir/archive.zip" -C "$dir/bsdtar"; local bsdtar_time; bsdtar_time=$(since "$start")
    rm -rf "$dir/joined" "$dir/unzip" "$dir/bsdtar"
    echo "$install $cat_time $unzip_time $bsdtar_time" >>"$dir/runs"
  done
  local figures=()
  for column in 1 2 3 4 5 6 7; do figures+=("$(cut -d' ' -f"$column" "$dir/runs" | median)"); done

  # Times are medians over the runs; each ratio is the median of the runs'
  # own ratios, every run comparing the setup with the peers right after it,
  # so that a slow spell of the shared machine weighs on both sides alike.
  python3 - "$name" "$(size_of "$dir/archive.zip")" "$(size_of "${parts[@]}")" "$dir/runs" "${figures[@]}" <<'PY' | tee -a "$work/results.md"
import statistics
import sys
name, archive, joined, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
total, assembly, extraction, peak, cat, unzip, bsdtar = map(float, sys.argv[5:12])
assembly_ratios, installation_ratios = [], []
for line in open(runs):
    _, run_assembly, run_extraction, _, run_cat, run_unzip, run_bsdtar = map(float, line.split())
    # A phase too short for the clock's millisecond has no ratio.
    if run_assembly > 0 and run_cat > 0:
        assembly_ratios.append((archive / run_assembly) / (joined / run_cat))
    if min(run_unzip, run_bsdtar) > 0:
        installation_ratios.append(run_extraction / min(run_unzip, run_bsdtar))
def ratio(values):
    return f"{statistics.median(values):.2f} x" if values else "-"
print(f"| {name} | {total:.2f} s | {assembly:.2f} s | {cat:.2f} s | {ratio(assembly_ratios)}"
      f" | {extraction:.2f} s | {unzip:.2f} s | {bsdtar:.2f} s | {ratio(installation_ratios)}"
      f" | {peak / 1024:.1f} MiB |")
PY
}

echo "| case | install | cat + bsdtar -xf | time ratio | install CPU | peer CPU | CPU ratio | peak memory |" >"$work/whole.md"
echo "|---|---|---|---|---|---|---|---|" >>"$work/whole.md"
echo "| case | install | data assembly | cat | assembly throughput vs cat | file installation | unzip -o -q | bsdtar -xf | installation vs fastest | peak memory |" | tee "$work/results.md"
echo "|---|---|---|---|---|---|---|---|---|---|" | tee -a "$work/results.md"
for name in "${cases[@]}"; do
  case $name in
    huge | large) prepare "$name" 3 ;;
    spread) prepare spread 2 ;;
    medium | small | tiny) prepare "$name" 1 ;;
    *) echo "bench: unknown case $name" >&2; exit 2 ;;
  esac
  whole_job "$name"
  measure "$name"
done
echo
echo "Whole job (process start to exit):" | tee -a "$work/results.md"
tee -a "$work/results.md" <"$work/whole.md"
