#!/usr/bin/env bash
# The project as a packager meets it: `cmake --install` into a scratch prefix,
# then the sample screensaver packed, checked and installed with the
# installed tools only, on a machine of its own.
# usage: install-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "pass: $*"; }

cmake --install "$build" --prefix "$prefix" >/dev/null

tools=(kespack kesinfo kesmachine)
# kesinstall ships whenever the build made it.
[ -x "$build/tools/kesinstall/kesinstall" ] && tools+=(kesinstall)
for tool in "${tools[@]}"; do
    [ -x "$prefix/bin/$tool" ] && pass "bin/$tool installed" || fail "no bin/$tool"
    [ -f "$prefix/share/man/man1/$tool.1" ] && pass "man page of $tool installed" ||
        fail "no share/man/man1/$tool.1"
    version=$("$prefix/bin/$tool" --version) && [[ $version == "$tool (kessetup) "* ]] &&
        pass "$tool --version: $version" || fail "$tool --version printed '$version'"
    status=0
    "$prefix/bin/$tool" --no-such-option >/dev/null 2>&1 || status=$?
    [ "$status" -eq 2 ] && pass "$tool: a usage error exits 2" ||
        fail "$tool: a usage error exits $status"
done
# Every page the install holds renders without a warning.
for page in "$prefix"/share/man/man1/*.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] && pass "$(basename "$page") renders" ||
        fail "$(basename "$page"): $warnings"
done
stub=$prefix/libexec/kessetup/kessetup
[ -x "$stub" ] && pass "libexec/kessetup/kessetup installed" || fail "no setup stub in libexec"

# Packed with the installed kespack, which must have taken the installed stub.
out=$scratch/out
"$prefix/bin/kespack" "$source/samples/saver.manifest" --files "$source/samples/saver" -o "$out" \
    >/dev/null
stubSize=$(stat -c %s "$stub")
if cmp -s -n "$stubSize" "$stub" "$out/setup.exe"; then
    pass "setup.exe starts with the installed stub"
else
    fail "setup.exe does not start with the installed stub"
fi
"$prefix/bin/kesinfo" --test "$out/setup.exe" >"$scratch/test.txt" &&
    grep -q '^test: sound$' "$scratch/test.txt" && pass "kesinfo --test: sound" ||
    fail "kesinfo --test: $(tail -3 "$scratch/test.txt")"

# Installed on a machine of its own, as an administrator would, or headless.
export KES_ROOT=$scratch/machine
mkdir -p "$KES_ROOT"
if [ -x "$prefix/bin/kesinstall" ]; then
    "$prefix/bin/kesinstall" --quiet "$out/setup.exe" && pass "kesinstall installed the sample" ||
        fail "kesinstall exited $?"
else
    printf 'next\nuntick 1018\nfinish\n' >"$scratch/script"
    KES_UI=headless KES_UI_SCRIPT=$scratch/script KES_UI_TRANSCRIPT=$scratch/transcript \
        "$out/setup.exe" && pass "the setup program ran" || fail "the setup program exited $?"
fi
products=$("$prefix/bin/kesmachine" products || true)
[ "$products" = "$(printf 'Sample Saver\tSample Saver')" ] && pass "kesmachine products lists it" ||
    fail "kesmachine products printed '$products'"
windows=$("$prefix/bin/kesmachine" path 'C:\WINDOWS\Sample.scr' || true)
cmp -s "$windows" "$source/samples/saver/Sample.scr" && pass "Sample.scr installed" ||
    fail "Sample.scr not installed ($windows)"

echo "$failures failed"
[ "$failures" -eq 0 ]
