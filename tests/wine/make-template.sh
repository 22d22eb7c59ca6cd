#!/usr/bin/env bash
# Makes the Wine prefix that the Wine cases copy (one per test run), without a
# display: Wine's Mono and Gecko installers are turned off, so that nothing
# asks a person. Without Wine nothing is made and the Wine cases skip.
set -euo pipefail
template=$1
rm -rf "$template" "$template.making"
if ! command -v wine >/dev/null || ! command -v wineboot >/dev/null; then
  echo "Wine is not installed: the Wine cases will be skipped"
  exit 0
fi
export WINEPREFIX="$template.making" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
timeout 240 wineboot -i
# The server writes the registry files when it ends.
timeout 60 wineserver -w
mv "$template.making" "$template"
