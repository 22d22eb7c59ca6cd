#!/usr/bin/env bash
# The setup program authors ship: its size, the shared libraries it needs on
# a user's machine, and no path of the build inside it.
# usage: stub-test.sh STUB SOURCE_DIR BUILD_DIR SIZE_LIMIT
set -euo pipefail
stub=$1
source=$2
build=$3
limit=$4
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "pass: $*"; }

size=$(stat -c %s "$stub")
[ "$size" -le "$limit" ] && pass "size $size bytes (at most $limit)" ||
    fail "size $size bytes, more than $limit"

# On x86-64 the X libraries are loaded only when a window is to be shown: a
# headless install does not map them at start. Elsewhere they are linked
# (libbsd and libmd come in only through libXdmcp).
needed=$(readelf -d "$stub" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
allowed='^(ld-linux|libc\.|libm\.)'
[ "$(uname -m)" = x86_64 ] || allowed='^(ld-linux|libc\.|libm\.|libX|libxcb)'
others=$(printf '%s\n' "$needed" | grep -v -E "$allowed" || true)
[ -z "$others" ] && pass "needs only $(echo $needed)" || fail "also needs $(echo $others)"

readelf -S "$stub" | grep -q '\.symtab' && fail "not stripped: it has a symbol table" ||
    pass "stripped"

for path in "$(realpath "$source")" "$(realpath "$build")"; do
    found=$(strings -n 6 "$stub" | grep -c -F "$path" || true)
    [ "$found" -eq 0 ] && pass "no '$path' inside" || fail "$found strings hold '$path'"
done

echo "$failures failed"
[ "$failures" -eq 0 ]
