#!/usr/bin/env bash
# Formats the C++ sources with the house style (.clang-format). Without
# arguments: every tracked source file; otherwise the files named.
# Developers run it before committing; CI does not check it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
[ ${#files[@]} -gt 0 ] || exit 0
clang-format -i --style=file "${files[@]}"
