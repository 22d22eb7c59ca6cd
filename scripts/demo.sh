#!/usr/bin/env bash
# The main job: installs what it needs, builds, and runs the setup program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

export KES_ROOT=${KES_ROOT:-$PWD/build/demo-machine}
./build/WinApps/KesSetup/kessetup "$@"
