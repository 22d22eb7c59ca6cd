#!/usr/bin/env bash
# kespack's peak memory against the size of the product it packs: the archive
# is written to a temporary file and copied into the disks a block at a time,
# so the peak should not grow with the product (target: at most 64 MiB for a
# 1 GiB product).
#   bash bench/kespack/memory.sh [MiB...]          default: 16 256 1024
# KES_BENCH_BUILD: build folder (default build); KES_BENCH_WORK: scratch folder
# (default $KES_BENCH_BUILD/bench-kespack, about three times the largest size);
# KES_BENCH_COMPRESSION: deflate (default) or store.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${KES_BENCH_BUILD:-build}
work=${KES_BENCH_WORK:-$build/bench-kespack}
compression=${KES_BENCH_COMPRESSION:-deflate}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(16 256 1024)

cmake --build "$build" -j "$(nproc)" --target kespack >/dev/null
kespack=$PWD/$build/tools/kespack/kespack
mkdir -p "$work"

echo "| product | disks | written | time | peak memory |"
echo "|---|---|---|---|---|"
for mib in "${sizes[@]}"; do
    dir=$work/$mib
    rm -rf "$dir"
    mkdir -p "$dir/files"
    # Four files of mixed content: noise that does not compress and text that does.
    quarter=$((mib * 1024 * 1024 / 4))
    for i in 1 2; do head -c "$quarter" /dev/urandom >"$dir/files/noise$i.dat"; done
    for i in 1 2; do
        # yes ends on the broken pipe once head has its bytes.
        { yes "frame $i: the quick brown fox jumps over the lazy dog" || true; } |
            head -c "$quarter" >"$dir/files/text$i.txt"
    done
    {
        echo "product = Bench $mib"
        echo "disks = 4"
        echo "compression = $compression"
        for f in noise1.dat noise2.dat text1.txt text2.txt; do echo "file = windows plain $f"; done
    } >"$dir/bench.kes"
    start=$(date +%s.%N)
    /usr/bin/time -v "$kespack" "$dir/bench.kes" --files "$dir/files" -o "$dir/out" --package-only \
        >/dev/null 2>"$dir/time.txt"
    seconds=$(python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.1f}')" \
        "$start" "$(date +%s.%N)")
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time.txt")
    archive=$(du -cb "$dir"/out/* | tail -1 | cut -f1)
    printf '| %s MiB | 4 | %s bytes | %s s | %.1f MiB |\n' "$mib" "$archive" "$seconds" \
        "$(python3 -c "print($peak / 1024)")"
    rm -rf "$dir"
done
