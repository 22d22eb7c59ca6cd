#!/usr/bin/env bash
# The main job: installs what it needs, builds, packs the sample screensaver
# and the sample animation into setup programs with kespack, installs both on
# a fresh modelled machine, and shows what the machine holds afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${KES_DEMO_BUILD:-build}

bash scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target kessetup kespack kesmachine

demo=$PWD/$build/demo
rm -rf "$demo"
mkdir -p "$demo"
export KES_ROOT=$demo/machine
kespack=$build/tools/kespack/kespack
kesmachine=$build/tools/kesmachine/kesmachine

section() { printf '\n== %s\n' "$*"; }

# Runs a setup program. With a display (and KES_UI not set to headless) it
# opens its window and the user clicks through it; otherwise it runs headless
# with the user's actions given as arguments, and shows what the user saw.
install() {
    local setup=$1 name=$2
    shift 2
    if [ -n "${DISPLAY:-}" ] && [ "${KES_UI:-fltk}" != headless ]; then
        echo "(the wizard opens in a window: click through it)"
        KES_UI=fltk "$setup"
        return
    fi
    printf '%s\n' "$@" >"$demo/$name.script"
    KES_UI=headless KES_UI_SCRIPT="$demo/$name.script" KES_UI_TRANSCRIPT="$demo/$name.transcript" \
        "$setup"
    cat "$demo/$name.transcript"
}

section "Packing the samples"
"$kespack" samples/saver.manifest --files samples/saver -o "$demo/SampleSaver"
"$kespack" samples/show.manifest --files samples/show -o "$demo/SampleShow"
ls -l "$demo/SampleSaver" "$demo/SampleShow"

section "Installing Sample Saver (a screensaver), keeping the finish box ticked"
install "$demo/SampleSaver/setup.exe" saver next finish

section "Installing Sample Show (an animation) to the proposed folder, without starting it"
install "$demo/SampleShow/setup.exe" show next next "untick 1018" finish

section "Installed files"
for folder in 'C:\WINDOWS' 'C:\WINDOWS\SYSTEM' 'C:\Program Files\Sample Show'; do
    printf '%s\n' "$folder"
    ls -l "$("$kesmachine" path "$folder")" | sed 's/^/    /'
done

section "Installed products"
"$kesmachine" products

section "Uninstall keys, the shared uninstaller's reference count, the current screensaver"
"$kesmachine" reg export 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\UnInstall\Sample Saver'
"$kesmachine" reg export 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\UnInstall\Sample Show'
"$kesmachine" reg export 'HKLM\SOFTWARE\Quillmoor'
"$kesmachine" reg export 'HKCU\Control Panel\Desktop'

section "The machine"
printf 'root %s (C: is %s)\n' "$KES_ROOT" "$("$kesmachine" path 'C:\')"
