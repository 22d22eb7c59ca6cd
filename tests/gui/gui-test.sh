#!/usr/bin/env bash
# The setup program in a real window under Xvfb, driven only by xdotool
# clicks and keystrokes. Every page and dialog is photographed into the
# artefacts folder; the installed files and registry values are compared with
# a headless run of the same package.
#
#   gui-test.sh BUILD_DIR SOURCE_DIR [ARTEFACTS_DIR]
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
artefacts=$(realpath -m "${3:-$build/gui-artefacts}")
kessetup=$build/WinApps/KesSetup/kessetup
kespack=$build/tools/kespack/kespack
kesmachine=$build/tools/kesmachine/kesmachine

work=$(mktemp -d)
rm -rf "$artefacts"
mkdir -p "$artefacts"
failures=0
passes=0
setup_pid=

cleanup() {
    [ -n "$setup_pid" ] && kill "$setup_pid" 2>/dev/null || true
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Every static text the program draws that does not show whole in its box
# is written here (the fltk driver's check); the templates' texts must all fit.
export KES_FLTK_FIT_LOG=$work/unfit.log
# One line for each screen the program has drawn and left to the user (the
# fltk driver's record): the test waits on it instead of guessing how long
# the program takes. Emptied for each run.
export KES_FLTK_SHOWN_LOG=$work/shown.log

# A private X server on a free display number.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 display <&3 || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$display

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
    import -window root "$artefacts/failure-$failures.png" 2>/dev/null || true
    sed 's/^/    setup: /' "$work/setup.log" 2>/dev/null | tail -n 20 || true
}
pass() {
    echo "ok: $*"
    passes=$((passes + 1))
}

# ---- waiting

# Seconds to wait for anything the program does: generous, as the machine
# may be busy; only a fault waits that long.
patience=30
poll_interval=0.05

# Runs the command until it succeeds, every $poll_interval seconds for at
# most $1 seconds; false when it never did.
wait_for() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep "$poll_interval"
    done
}

# Whether the screen the program last drew for the user shows any of the
# texts given.
showing() {
    local patterns=() text
    for text; do patterns+=(-e "$text"); done
    tail -n 1 "$KES_FLTK_SHOWN_LOG" 2>/dev/null | grep -Fq "${patterns[@]}"
}

# Waits until the program has drawn a screen showing any of the texts after
# $1, and leaves it to the user; fails scenario $1 when none comes.
expect_shown() {
    local what=$1
    shift
    wait_for "$patience" showing "$@" && return 0
    fail "$what: never showed $* (last shown: $(tail -n 1 "$KES_FLTK_SHOWN_LOG" 2>/dev/null))"
    return 1
}

# ---- driving the program

visible_window_named() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1 | grep .
}

# Waits for a visible window whose title is exactly $1; prints its id.
window_named() {
    wait_for "$patience" visible_window_named "$1"
}

# Clicks at (x, y) inside window $1, after parking the pointer there (focus
# follows the pointer without a window manager). One xdotool run: the server
# takes its requests in order, so the click lands where the pointer went.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Presses key $2 in window $1, with the pointer parked over it first.
key() {
    xdotool mousemove --window "$1" 20 20 key "$2"
}

# Photographs the screen where window $1 stands (with whatever covers it, as
# the user sees it) as $2.png. Called once expect_shown has seen the screen
# drawn.
shot() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$artefacts/$2.png"
}

# Starts the program; one a failed scenario left behind goes first, so that
# its windows cannot stand in for the new run's.
start_setup() {
    if [ -n "$setup_pid" ]; then
        kill "$setup_pid" 2>/dev/null || true
        wait "$setup_pid" 2>/dev/null || true
    fi
    : >"$KES_FLTK_SHOWN_LOG"
    KES_UI=fltk "$@" >"$work/setup.log" 2>&1 &
    setup_pid=$!
}

setup_ended() {
    ! kill -0 "$setup_pid" 2>/dev/null
}

# Waits for the program to end; fails the scenario if it does not.
wait_setup() {
    if wait_for "$patience" setup_ended; then
        wait "$setup_pid" || true
        setup_pid=
        return 0
    fi
    fail "$1: the program did not end"
    kill "$setup_pid" 2>/dev/null || true
    setup_pid=
}

# Positions in the wizard's client area (its dialog units at 6 x 13 base units).
BACK=(204 274)
NEXT=(279 274)
CANCEL=(364 274)
EDIT_DESTINATION=(228 136)
BROWSE=(370 135)
TICK_SAVER=(138 112)
TICK_ANIMATION=(138 93)

# The button of a message box: index $2 (from 0) of $3 buttons, 75 pixels
# wide, 6 apart, centred on the box's bottom edge.
answer_box() {
    local box=$1 index=$2 count=$3 width height x
    eval "$(xdotool getwindowgeometry --shell "$box")"
    width=$WIDTH
    height=$HEIGHT
    x=$(((width - (count * 81 - 6)) / 2 + index * 81 + 37))
    click "$box" "$x" $((height - 22))
}

# ---- what the machine holds

# Files (with checksums) and registry values of machine $1, comparable
# between runs.
machine_state() {
    local root=$1
    (cd "$root/C" && find . -type f ! -path './WINDOWS/TEMP/*' ! -name 'debug.txt' -print0 |
        sort -z | xargs -0 sha256sum)
    for key in 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\UnInstall' 'HKLM\SOFTWARE\Quillmoor' \
               'HKCU\Control Panel\Desktop'; do
        KES_ROOT=$root "$kesmachine" reg export "$key" 2>&1 || true
    done
}

headless_state() {
    local package=$1 script=$2 root=$work/headless-$RANDOM
    printf '%s\n' "${@:3}" >"$script"
    KES_ROOT=$root KES_UI=headless KES_UI_SCRIPT=$script KES_UI_TRANSCRIPT=$work/headless.transcript \
        "$kessetup" "$package" || true
    machine_state "$root"
}

temp_is_empty() {
    [ -z "$(ls -A "$1/C/WINDOWS/TEMP")" ]
}

# ---- packages

pack() {
    "$kespack" "$1" --files "$2" -o "$3" >/dev/null
}
pack "$source/samples/saver.manifest" "$source/samples/saver" "$work/saver"
pack "$source/samples/show.manifest" "$source/samples/show" "$work/show"

# ---- a screensaver, installed by clicks alone

scenario_screensaver() {
    export KES_ROOT=$work/saver-machine
    start_setup "$work/saver/setup.exe"
    local wizard
    wizard=$(window_named "Sample Saver") || { fail "screensaver: no wizard"; return; }
    expect_shown "screensaver" '"Screensaver Installation"' || return 0
    shot "$wizard" saver-1-welcome
    click "$wizard" "${NEXT[@]}"
    expect_shown "screensaver" '"Installation Complete"' || return 0
    shot "$wizard" saver-2-finished
    click "$wizard" "${NEXT[@]}"  # Finish, with the box left ticked
    wait_setup screensaver

    if [ "$(machine_state "$KES_ROOT")" = "$(headless_state "$work/saver/setup.exe" "$work/s.script" next finish)" ]; then
        pass "screensaver: the same files and registry values as the headless run"
    else
        fail "screensaver: the machine differs from the headless run"
        diff <(machine_state "$KES_ROOT") <(headless_state "$work/saver/setup.exe" "$work/s.script" next finish) | head -20
    fi
    temp_is_empty "$KES_ROOT" && pass "screensaver: temp folder empty" || fail "screensaver: temp folder not empty"

    # Again on the same machine: the re-install question, answered No.
    start_setup "$work/saver/setup.exe"
    wizard=$(window_named "Sample Saver") || { fail "re-install: no wizard"; return; }
    expect_shown "re-install" '"Screensaver Installation"' || return 0
    click "$wizard" "${NEXT[@]}"
    local box
    box=$(window_named "Setup") || { fail "re-install: no question"; return; }
    expect_shown "re-install" 'message box "Setup"' || return 0
    shot "$box" saver-3-question
    answer_box "$box" 1 2  # No
    expect_shown "re-install" '"Nothing Installed"' || return 0
    shot "$wizard" saver-4-failed
    click "$wizard" "${NEXT[@]}"  # Finish
    wait_setup re-install
    pass "re-install: question answered No ends on the failed page"
}

# ---- an animation: destination typed, Browse used, box unticked

scenario_animation() {
    export KES_ROOT=$work/show-machine
    start_setup "$work/show/setup.exe"
    local wizard browser
    wizard=$(window_named "Sample Show") || { fail "animation: no wizard"; return; }
    expect_shown "animation" '"Animation Installation"' || return 0
    shot "$wizard" show-1-welcome
    click "$wizard" "${NEXT[@]}"
    expect_shown "animation" '"Select Destination"' || return 0
    shot "$wizard" show-2-destination

    click "$wizard" "${BROWSE[@]}"
    browser=$(window_named "Browse for Folder") || { fail "animation: no folder browser"; return; }
    expect_shown "animation" 'folder browser' || return 0
    shot "$browser" show-3-browse
    key "$browser" Escape
    expect_shown "animation: folder browser closed" '"Select Destination"' || return 0

    # Select the proposed destination and type another.
    click "$wizard" "${EDIT_DESTINATION[@]}"
    xdotool key ctrl+a BackSpace
    xdotool type --delay 20 'C:\Shows\Sample'
    expect_shown "animation" 'edit 1013 "C:\Shows\Sample"' || return 0
    shot "$wizard" show-4-typed
    click "$wizard" "${NEXT[@]}"
    expect_shown "animation" '"Installation Complete"' || return 0
    shot "$wizard" show-5-finished
    click "$wizard" "${TICK_ANIMATION[@]}"
    expect_shown "animation" '[ ] 1018' || return 0
    shot "$wizard" show-6-unticked
    click "$wizard" "${NEXT[@]}"  # Finish
    wait_setup animation

    if [ "$(machine_state "$KES_ROOT")" = "$(headless_state "$work/show/setup.exe" "$work/a.script" next 'type 1013 C:\Shows\Sample' next 'untick 1018' finish)" ]; then
        pass "animation: the same files and registry values as the headless run"
    else
        fail "animation: the machine differs from the headless run"
    fi
    [ -f "$KES_ROOT/C/Shows/Sample/Sample Show.exe" ] && pass "animation: installed where typed" ||
        fail "animation: not installed in C:\\Shows\\Sample"
}

# ---- a missing disk: the insert-disk dialog, cancelled

scenario_insert_disk() {
    export KES_ROOT=$work/disk-machine
    sed 's/^product = .*/product = Two Disks/' "$source/samples/saver.manifest" >"$work/two.manifest"
    echo 'disks = 2' >>"$work/two.manifest"
    pack "$work/two.manifest" "$source/samples/saver" "$work/two"
    mkdir -p "$work/two-alone"
    cp "$work/two/setup.exe" "$work/two-alone/"
    start_setup "$work/two-alone/setup.exe"
    local wizard dialog
    wizard=$(window_named "Two Disks") || { fail "insert disk: no wizard"; return; }
    expect_shown "insert disk" '"Screensaver Installation"' || return 0
    click "$wizard" "${NEXT[@]}"
    dialog=$(window_named "Setup") || { fail "insert disk: no dialog"; return; }
    expect_shown "insert disk" '"Please insert disk 2"' || return 0
    shot "$wizard" disk-1-progress
    shot "$dialog" disk-2-insert
    # The focus starts in the location, selected: typed letters replace it
    # (b, Browse's mnemonic, included); Tab reaches Browse without a click.
    key "$dialog" a
    expect_shown "insert disk" 'edit 1010 "a"' || return 0
    key "$dialog" b
    expect_shown "insert disk" 'edit 1010 "ab"' 'folder browser' || return 0
    if xdotool search --onlyvisible --name '^Browse for Folder$' >/dev/null 2>&1; then
        fail "insert disk: a typed letter opened the folder browser"
    else
        pass "insert disk: typed letters go into the location"
    fi
    shot "$dialog" disk-3-typed
    key "$dialog" Tab
    expect_shown "insert disk" 'focus: button 1011 "Browse"' || return 0
    key "$dialog" Return
    local browser
    if browser=$(window_named "Browse for Folder"); then
        pass "insert disk: Tab reaches Browse"
        expect_shown "insert disk" 'folder browser' || return 0
        key "$browser" Escape
        expect_shown "insert disk: folder browser closed" '"Please insert disk 2"' || return 0
    else
        fail "insert disk: Tab and Return did not open the folder browser"
    fi
    key "$dialog" Escape
    expect_shown "insert disk" '"Installation Cancelled"' || return 0
    shot "$wizard" disk-4-cancelled
    click "$wizard" "${NEXT[@]}"
    wait_setup insert-disk
    temp_is_empty "$KES_ROOT" && pass "insert disk: cancelled, temp folder empty" ||
        fail "insert disk: temp folder not empty"
}

# ---- Cancel pressed while a large package is copied

scenario_cancel() {
    export KES_ROOT=$work/cancel-machine
    mkdir -p "$work/big"
    head -c $((96 * 1024 * 1024)) /dev/urandom >"$work/big/Big.scr"
    printf 'product = Big Saver\ncompression = store\nfile = windows main Big.scr\n' >"$work/big.manifest"
    pack "$work/big.manifest" "$work/big" "$work/bigpack"
    start_setup "$work/bigpack/setup.exe"
    local wizard box
    wizard=$(window_named "Big Saver") || { fail "cancel: no wizard"; return; }
    expect_shown "cancel" '"Screensaver Installation"' || return 0
    # Next and at once Cancel: the second click waits in the queue until the
    # copy lets the wizard's messages through. Both in one xdotool run, so
    # that Cancel is queued well before the copy ends.
    xdotool mousemove --window "$wizard" "${NEXT[@]}" mousedown 1 mouseup 1 \
        mousemove --window "$wizard" "${CANCEL[@]}" mousedown 1 mouseup 1
    # Whatever comes after the copy: a page, or a box reporting damage.
    expect_shown "cancel" '"Installation Cancelled"' '"Installation Failed"' \
        '"Installation Complete"' 'message box' 'dialog "' || return 0
    if xdotool search --onlyvisible --name '^Setup$' >/dev/null 2>&1; then
        fail "cancel: a report of damage for the user's own Cancel"
    elif showing '"Installation Cancelled"'; then
        pass "cancel: no report, the failed page says cancelled"
    else
        fail "cancel: after Cancel: $(tail -n 1 "$KES_FLTK_SHOWN_LOG")"
    fi
    shot "$wizard" cancel-1-cancelled
    click "$wizard" "${NEXT[@]}"
    wait_setup cancel
    [ ! -e "$KES_ROOT/C/WINDOWS/Big.scr" ] && pass "cancel: nothing installed" || fail "cancel: the file was installed"
    temp_is_empty "$KES_ROOT" && pass "cancel: temp folder empty" || fail "cancel: temp folder not empty"
}

# ---- Cancel pressed among the files of a many-file install

# The click comes once the first file has landed: the installation stops
# between two files, those installed stay (an uninstall removes them), and
# the failed page follows.
scenario_cancel_files() {
    export KES_ROOT=$work/files-machine
    local wizard
    mkdir -p "$work/many/d0"
    head -c $((2000 * 16384)) /dev/urandom >"$work/many.bin"
    split -b 16384 -a 4 -d --additional-suffix=.dat "$work/many.bin" "$work/many/d0/f"
    echo 'a screensaver' >"$work/many/Many.scr"
    {
        printf 'product = Many Files\ncompression = store\nfile = windows main Many.scr\n'
        (cd "$work/many" && ls d0/*.dat | sed 's/^/file = windows plain /')
    } >"$work/many.manifest"
    pack "$work/many.manifest" "$work/many" "$work/manypack"
    start_setup "$work/manypack/setup.exe"
    wizard=$(window_named "Many Files") || { fail "cancel among files: no wizard"; return; }
    expect_shown "cancel among files" '"Screensaver Installation"' || return 0
    click "$wizard" "${NEXT[@]}"
    xdotool mousemove --window "$wizard" "${CANCEL[@]}"
    # Polled often: the copy of all the files is short. Should the file never
    # come, the click still does, and the count below tells.
    poll_interval=0.01 wait_for "$patience" test -e "$KES_ROOT/C/WINDOWS/d0/f1999.dat" || true
    xdotool mousedown 1 mouseup 1
    expect_shown "cancel among files" '"Installation Cancelled"' '"Installation Complete"' || return 0
    shot "$wizard" files-1-cancelled
    local installed
    installed=$(find "$KES_ROOT/C/WINDOWS/d0" -name '*.dat' | wc -l)
    if [ "$installed" -gt 0 ] && [ "$installed" -lt 2000 ]; then
        pass "cancel among files: stopped after $installed of 2000 files"
    else
        fail "cancel among files: $installed of 2000 files installed"
    fi
    click "$wizard" "${NEXT[@]}"  # Finish on the failed page
    wait_setup "cancel among files"
    temp_is_empty "$KES_ROOT" && pass "cancel among files: temp folder empty" ||
        fail "cancel among files: temp folder not empty"
    "$kesmachine" uninstall --yes "Many Files" >/dev/null 2>&1 &&
        [ ! -e "$KES_ROOT/C/WINDOWS/d0" ] && pass "cancel among files: the uninstall removes them all" ||
        fail "cancel among files: the uninstall left files"
}

# ---- the keyboard alone: no click anywhere

# Whether the machine's current screensaver is the sample's.
screensaver_set() {
    KES_ROOT=$1 "$kesmachine" reg export 'HKCU\Control Panel\Desktop' 2>/dev/null |
        grep -q 'Sample.scr'
}

# Each key waits for the screen the one before it made: the driver hands a
# key to the control that has the focus when it arrives.
scenario_keys() {
    export KES_ROOT=$work/keys-machine
    local wizard box
    # Escape on the welcome page is Cancel: the wizard closes at once.
    start_setup "$work/saver/setup.exe"
    wizard=$(window_named "Sample Saver") || { fail "keys: no wizard"; return; }
    expect_shown "keys: Escape" '"Screensaver Installation"' || return 0
    key "$wizard" Escape
    wait_setup "keys: Escape"
    [ ! -e "$KES_ROOT/C/WINDOWS/Sample.scr" ] && pass "keys: Escape on the welcome page cancels" ||
        fail "keys: Escape on the welcome page installed"

    # Alt+N installs; on the finished page Tab goes on to Finish, then to
    # Cancel, and Return there closes without the finish action.
    start_setup "$work/saver/setup.exe"
    wizard=$(window_named "Sample Saver") || { fail "keys: no wizard"; return; }
    expect_shown "keys: Alt+N" '"Screensaver Installation"' || return 0
    key "$wizard" alt+n
    expect_shown "keys: Alt+N" '"Installation Complete"' || return 0
    shot "$wizard" keys-1-finished
    key "$wizard" Tab
    expect_shown "keys: Tab" 'focus: button "Finish"' || return 0
    key "$wizard" Tab
    expect_shown "keys: Tab" 'focus: button "Cancel"' || return 0
    shot "$wizard" keys-2-cancel
    key "$wizard" Return
    wait_setup "keys: Cancel"
    [ -f "$KES_ROOT/C/WINDOWS/Sample.scr" ] && pass "keys: Alt+N installs" || fail "keys: Alt+N did not install"
    screensaver_set "$KES_ROOT" && fail "keys: Return on Cancel ran the finish action" ||
        pass "keys: Return on Cancel closes without the finish action"

    # Again: Y answers the re-install question; Return on the finished page,
    # without a click first, presses Finish.
    start_setup "$work/saver/setup.exe"
    wizard=$(window_named "Sample Saver") || { fail "keys: no wizard"; return; }
    expect_shown "keys: Y" '"Screensaver Installation"' || return 0
    key "$wizard" Return
    box=$(window_named "Setup") || { fail "keys: no re-install question"; return; }
    expect_shown "keys: Y" 'message box "Setup"' || return 0
    key "$box" y
    expect_shown "keys: Y" '"Installation Complete"' || return 0
    key "$wizard" Return
    wait_setup "keys: Finish"
    screensaver_set "$KES_ROOT" && pass "keys: Return on the finished page runs Finish" ||
        fail "keys: Return on the finished page did not set the screensaver"

    # Alt+N answers No to the re-install question: nothing is copied again
    # (a file taken away stays away), and Return on the failed page ends it.
    rm "$KES_ROOT/C/WINDOWS/SYSTEM/Stars.dat"
    start_setup "$work/saver/setup.exe"
    wizard=$(window_named "Sample Saver") || { fail "keys: no wizard"; return; }
    expect_shown "keys: No" '"Screensaver Installation"' || return 0
    key "$wizard" Return
    box=$(window_named "Setup") || { fail "keys: no re-install question"; return; }
    expect_shown "keys: No" 'message box "Setup"' || return 0
    key "$box" alt+n
    expect_shown "keys: No" '"Nothing Installed"' || return 0
    key "$wizard" Return
    wait_setup "keys: No"
    [ ! -e "$KES_ROOT/C/WINDOWS/SYSTEM/Stars.dat" ] && pass "keys: Alt+N answers No" ||
        fail "keys: Alt+N in the question re-installed"
}

# The destination page: the focus in the path; Tab reaches Browse and Return
# there opens the folder browser instead of installing.
scenario_destination_keys() {
    export KES_ROOT=$work/show-keys-machine
    local wizard browser
    start_setup "$work/show/setup.exe"
    wizard=$(window_named "Sample Show") || { fail "destination keys: no wizard"; return; }
    expect_shown "destination keys" '"Animation Installation"' || return 0
    key "$wizard" Return
    expect_shown "destination keys" 'focus: edit 1013' || return 0
    key "$wizard" Tab
    expect_shown "destination keys" 'focus: button 1014 "Browse"' || return 0
    key "$wizard" Return
    if browser=$(window_named "Browse for Folder"); then
        pass "destination keys: Return on Browse opens the folder browser"
        expect_shown "destination keys" 'folder browser' || return 0
        key "$browser" Escape
        expect_shown "destination keys: folder browser closed" '"Select Destination"' || return 0
    else
        fail "destination keys: no folder browser"
    fi
    [ -z "$(ls -A "$KES_ROOT/C/Program Files")" ] && pass "destination keys: nothing installed" ||
        fail "destination keys: something was installed"
    key "$wizard" Escape
    wait_setup "destination keys"
}

# A product name longer than its line wraps, as a static text wraps it.
scenario_long_name() {
    export KES_ROOT=$work/long-machine
    local wizard
    sed 's/^product = .*/product = Marvellous Midnight Lighthouses of the Northern Atlantic Coast/' \
        "$source/samples/saver.manifest" >"$work/long.manifest"
    pack "$work/long.manifest" "$source/samples/saver" "$work/long"
    # The name is the user's, not the template's: clipped is as it should be.
    KES_FLTK_FIT_LOG= start_setup "$work/long/setup.exe"
    wizard=$(window_named "Marvellous Midnight Lighthouses of the Northern Atlantic Coast") ||
        { fail "long name: no wizard"; return; }
    expect_shown "long name" '"Screensaver Installation"' || return 0
    shot "$wizard" long-1-welcome
    key "$wizard" Escape
    wait_setup "long name"
}

# ---- media in a host folder, an accented product name

# A three-disk set copied to a host folder, started by a relative path, with
# disk 2 elsewhere: the caption carries the accent in both properties, the
# insert-disk dialog asks once, and the folder typed in the host's spelling
# is taken (disk 3 then found beside disk 1's folder).
scenario_media_on_host() {
    export KES_ROOT=$work/host-machine
    local wizard dialog media=$work/host-media
    sed 's/^product = .*/product = Café Saver/' "$source/samples/saver.manifest" >"$work/cafe.manifest"
    echo 'disks = 3' >>"$work/cafe.manifest"
    mkdir -p "$work/cafe-files"
    cp "$source/samples/saver/"* "$work/cafe-files/"
    head -c 300000 /dev/urandom >"$work/cafe-files/Stars.dat"
    pack "$work/cafe.manifest" "$work/cafe-files" "$work/cafe"
    mkdir -p "$media/Disk1" "$media/disk3" "$work/elsewhere"
    cp "$work/cafe/setup.exe" "$media/Disk1/"
    cp "$work/cafe/disk3.dat" "$media/disk3/"
    cp "$work/cafe/disk2.dat" "$work/elsewhere/"
    cd "$media"
    start_setup ./Disk1/setup.exe
    cd - >/dev/null
    wizard=$(window_named "Café Saver") || { fail "host media: no wizard"; return; }
    expect_shown "host media" '"Screensaver Installation"' || return 0
    local names
    names=$(LC_ALL=C xprop -id "$wizard" WM_NAME _NET_WM_NAME)
    [ "$names" = $'WM_NAME(STRING) = "Caf\\351 Saver"\n_NET_WM_NAME(UTF8_STRING) = "Caf\\303\\251 Saver"' ] &&
        pass "host media: the caption in Latin-1 and UTF-8" || fail "host media: caption $names"
    click "$wizard" "${NEXT[@]}"
    dialog=$(window_named "Setup") || { fail "host media: no insert-disk dialog"; return; }
    expect_shown "host media" '"Please insert disk 2"' || return 0
    shot "$dialog" host-1-insert
    click "$dialog" 110 62
    xdotool key ctrl+a BackSpace
    xdotool type --delay 20 "$work/elsewhere"
    expect_shown "host media" "edit 1010 \"$work/elsewhere\"" || return 0
    shot "$dialog" host-2-typed
    key "$dialog" Return
    # The next screen: the finished page, or any question.
    expect_shown "host media" '"Installation Complete"' '"Please insert disk 3"' 'message box' \
        '"Installation Failed"' '"Installation Cancelled"' || return 0
    if xdotool search --onlyvisible --name '^Setup$' >/dev/null 2>&1; then
        fail "host media: asked again after the folder was typed"
        return
    fi
    shot "$wizard" host-3-finished
    key "$wizard" Return
    wait_setup "host media"
    cmp -s "$KES_ROOT/C/WINDOWS/SYSTEM/Stars.dat" "$work/cafe-files/Stars.dat" &&
        pass "host media: installed from the typed folder and disk 3's own" ||
        fail "host media: Stars.dat not installed whole"
}

# ---- the program needs only the C library and the X libraries

scenario_libraries() {
    local others
    # libbsd and libmd come in only through libXdmcp.
    others=$(ldd "$kessetup" | awk '{print $1}' |
        grep -v -E '^(linux-vdso|/lib64/ld-linux|libc\.|libm\.|libX|libxcb|libbsd\.|libmd\.)' || true)
    [ -z "$others" ] && pass "libraries: only the C library, libm and X libraries" ||
        fail "libraries: also needs $others"
}

scenario_screensaver
scenario_animation
scenario_insert_disk
scenario_cancel
scenario_cancel_files
scenario_keys
scenario_destination_keys
scenario_long_name
scenario_media_on_host
scenario_libraries

if [ -s "$KES_FLTK_FIT_LOG" ]; then
    fail "texts that do not show whole:"
    sed 's/^/    /' "$KES_FLTK_FIT_LOG"
else
    pass "every static text shows whole in its box"
fi

echo "screenshots in $artefacts"
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
