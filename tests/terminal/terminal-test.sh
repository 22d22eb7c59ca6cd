#!/usr/bin/env bash
# The setup program in a terminal, driven by keys alone through tmux: no
# display, standard input and output on the terminal, so the program picks the
# text wizard itself. Every page and dialog is captured as text (with the
# cursor's place, where a screen reader reads) and compared with the screens
# in screens/; the installed files and registry values are compared with a
# headless run of the same package. Captures land in the artefacts folder.
#
#   terminal-test.sh BUILD_DIR SOURCE_DIR [ARTEFACTS_DIR]
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
artefacts=$(realpath -m "${3:-$build/terminal-artefacts}")
screens=$source/tests/terminal/screens
kessetup=$build/WinApps/KesSetup/kessetup
kespack=$build/tools/kespack/kespack
kesmachine=$build/tools/kesmachine/kesmachine

work=$(mktemp -d)
rm -rf "$artefacts"
mkdir -p "$artefacts"
socket=
starts=0
failures=0

tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    [ -n "$socket" ] && tmux_ kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# ---- the terminal

# The program runs in a pane of $1 x $2 cells, in a UTF-8 locale, without a
# display, started in folder $START_IN (the root when unset). The pane's
# shell records the terminal's modes before and after, and the exit status.
start_setup() {
    local columns=$1 lines=$2
    shift 2
    rm -f "$work/status" "$work/modes.before" "$work/modes.after" "$work/pid"
    cat >"$work/pane.sh" <<SCRIPT
stty -g >"$work/modes.before"
cd "${START_IN:-/}"
( echo \$BASHPID >"$work/pid"; exec env -u DISPLAY LANG=C.UTF-8 LC_ALL=C.UTF-8 KES_ROOT="$KES_ROOT" $(printf '%q ' "$@") )
echo \$? >"$work/status.part"
stty -g >"$work/modes.after"
mv "$work/status.part" "$work/status"
exec sleep 600
SCRIPT
    # A server of its own for each run: one being killed may linger a moment.
    [ -n "$socket" ] && tmux_ kill-server 2>/dev/null || true
    starts=$((starts + 1))
    socket=kes-terminal-$$-$starts
    tmux_ -u new-session -d -x "$columns" -y "$lines" -s setup "bash --norc --noprofile $work/pane.sh"
    tmux_ set-option -g status off >/dev/null
}

capture() {
    tmux_ capture-pane -p -t setup
    tmux_ display-message -p -t setup 'cursor: #{cursor_x},#{cursor_y}'
}

# Waits until the screen shows text $1; fails the scenario when it does not.
wait_for() {
    for _ in $(seq 100); do
        capture | grep -q -F -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed '$1'"
    capture | sed 's/^/    /'
    return 1
}

# Compares the screen, once it shows $2, with screens/$1.txt.
screen() {
    local name=$1
    wait_for "$2" || return 0
    sleep 0.3  # the rest of the screen catches up
    capture >"$artefacts/$name.txt"
    if diff -u "$screens/$name.txt" "$artefacts/$name.txt" >"$work/diff"; then
        pass "screen $name"
    else
        fail "screen $name differs from screens/$name.txt"
        sed 's/^/    /' "$work/diff"
    fi
}

key() {
    tmux_ send-keys -t setup "$@"
    sleep 0.2
}

# Waits for the program to end; prints its exit status.
wait_setup() {
    for _ in $(seq 150); do
        [ -f "$work/status" ] && { cat "$work/status"; return 0; }
        sleep 0.1
    done
    fail "$1: the program did not end"
    echo none
}

# The terminal is as it was: the same modes, the normal screen, the cursor shown.
check_restored() {
    local what=$1
    if [ "$(cat "$work/modes.before")" = "$(cat "$work/modes.after")" ] &&
        [ "$(tmux_ display-message -p -t setup '#{alternate_on}#{cursor_flag}')" = 01 ]; then
        pass "$what: the terminal is restored"
    else
        fail "$what: the terminal is not restored"
    fi
}

# ---- what the machine holds

machine_state() {
    local root=$1
    (cd "$root/C" && find . -type f ! -path './WINDOWS/TEMP/*' ! -name 'debug.txt' -print0 |
        sort -z | xargs -0 sha256sum)
    for key in 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\UnInstall' 'HKLM\SOFTWARE\Quillmoor' \
               'HKCU\Control Panel\Desktop'; do
        KES_ROOT=$root "$kesmachine" reg export "$key" 2>&1 || true
    done
}

# The machine after a headless run of package $1 on a copy of machine $2's
# starting point $3 (empty: a fresh machine), with script lines $4...
headless_state() {
    local package=$1 root=$work/headless-$RANDOM
    [ -n "$2" ] && cp -a "$2" "$root"
    printf '%s\n' "${@:3}" >"$work/headless.script"
    KES_ROOT=$root KES_UI=headless KES_UI_SCRIPT=$work/headless.script \
        KES_UI_TRANSCRIPT=$work/headless.transcript "$kessetup" "$package" || true
    machine_state "$root"
}

same_as_headless() {
    local what=$1
    shift
    if [ "$(machine_state "$KES_ROOT")" = "$(headless_state "$@")" ]; then
        pass "$what: the same files and registry values as the headless run"
    else
        fail "$what: the machine differs from the headless run"
        diff <(machine_state "$KES_ROOT") <(headless_state "$@") | head -20 | sed 's/^/    /'
    fi
}

# ---- packages

pack() {
    "$kespack" "$1" --files "$2" -o "$3" >/dev/null
}
pack "$source/samples/saver.manifest" "$source/samples/saver" "$work/saver"
{ cat "$source/samples/show.manifest"; echo 'disks = 3'; } >"$work/show.manifest"
pack "$work/show.manifest" "$source/samples/show" "$work/show"

# ---- a screensaver: the welcome page, the finished page; again, the
# re-install question answered N

scenario_screensaver() {
    export KES_ROOT=$work/saver-machine
    start_setup 80 24 "$kessetup" "$work/saver/setup.exe"
    screen saver-1-welcome "Screensaver Installation"
    key Enter
    screen saver-2-finished "Installation Complete"
    key Enter
    [ "$(wait_setup screensaver)" = 0 ] && pass "screensaver: exit status 0" ||
        fail "screensaver: exit status not 0"
    check_restored screensaver
    same_as_headless screensaver "$work/saver/setup.exe" "" next finish

    cp -a "$KES_ROOT" "$work/saver-installed"
    start_setup 80 24 "$kessetup" "$work/saver/setup.exe"
    wait_for "Screensaver Installation" || return 0
    key Enter
    screen saver-3-question "re-install?"
    key n
    screen saver-4-declined "Nothing Installed"
    key Enter
    wait_setup re-install >/dev/null
    same_as_headless "re-install declined" "$work/saver/setup.exe" "$work/saver-installed" \
        next 'answer no' finish
}

# ---- an animation on three disks: the destination typed, the folder
# browser opened and left, disk 2 found where the user types it

scenario_animation() {
    export KES_ROOT=$work/show-machine
    mkdir -p "$KES_ROOT/C/Disk1" "$KES_ROOT/C/floppy"
    cp "$work/show/setup.exe" "$work/show/disk3.dat" "$KES_ROOT/C/Disk1/"
    cp "$work/show/disk2.dat" "$KES_ROOT/C/floppy/"
    cp -a "$KES_ROOT" "$work/show-start"
    # Started from the first disk: the folder browser starts there.
    START_IN=$KES_ROOT/C/Disk1 start_setup 80 24 "$kessetup" "$KES_ROOT/C/Disk1/setup.exe"
    screen show-1-welcome "Animation Installation"
    key Enter
    screen show-2-destination "Select Destination"
    # Alt+B moves between Back and Browse, which share the letter; Return
    # presses Browse. Escape leaves the browser, Shift+Tab goes back to the
    # path, all of it selected, and the new one is typed over it.
    key M-b
    key Enter
    screen show-3-browse "Browse for Folder"
    key Escape
    wait_for "Select Destination" || return 0
    key BTab
    key 'C:\Shows\Sample'
    screen show-4-typed 'C:\Shows\Sample'
    key Enter
    # The focus starts on OK; Tab, Tab reach the location.
    # The location has the focus, selected: typing replaces it.
    screen show-5-insert-disk "Please insert disk 2"
    key 'C:\floppy' Enter
    screen show-6-finished "Installation Complete"
    key Space
    key Enter
    [ "$(wait_setup animation)" = 0 ] && pass "animation: exit status 0" ||
        fail "animation: exit status not 0"
    check_restored animation
    [ -f "$KES_ROOT/C/Shows/Sample/Sample Show.exe" ] && pass "animation: installed where typed" ||
        fail "animation: not installed in C:\\Shows\\Sample"
    same_as_headless animation "$KES_ROOT/C/Disk1/setup.exe" "$work/show-start" \
        next 'type 1013 C:\Shows\Sample' next 'type 1010 C:\floppy' ok 'untick 1018' finish
}

# ---- Escape on the welcome page cancels: nothing installed

scenario_cancel() {
    export KES_ROOT=$work/cancel-machine
    start_setup 80 24 "$kessetup" "$work/saver/setup.exe"
    wait_for "Screensaver Installation" || return 0
    key Escape
    wait_setup cancel >/dev/null
    check_restored cancel
    [ ! -e "$KES_ROOT/C/WINDOWS/Sample.scr" ] && pass "cancel: nothing installed" ||
        fail "cancel: the screensaver was installed"
}

# ---- the terminal resized: the wizard drawn again in the middle, a screen
# too small asks for more room, and a terminal too small at the start gets a
# message and nothing installed

scenario_resize() {
    export KES_ROOT=$work/resize-machine
    start_setup 80 24 "$kessetup" "$work/saver/setup.exe"
    wait_for "Screensaver Installation" || return 0
    tmux_ resize-window -t setup -x 100 -y 30
    # The frame moved to the middle of the larger screen.
    screen resize-1-larger "              ┌─ Sample Saver"
    tmux_ resize-window -t setup -x 70 -y 20
    screen resize-2-too-small "Make it larger"
    key Enter  # not taken while the wizard cannot be seen
    tmux_ resize-window -t setup -x 80 -y 24
    screen saver-1-welcome "Screensaver Installation"
    key Escape
    wait_setup resize >/dev/null
    check_restored resize

    start_setup 70 20 "$kessetup" "$work/saver/setup.exe"
    [ "$(wait_setup small)" = 1 ] && pass "small terminal: exit status 1" ||
        fail "small terminal: exit status not 1"
    tmux_ capture-pane -p -J -t setup | grep -q "the setup needs at least 80 by 24" && pass "small terminal: says why" ||
        fail "small terminal: no message"
    [ ! -e "$KES_ROOT/C/WINDOWS/Sample.scr" ] && pass "small terminal: nothing installed" ||
        fail "small terminal: the screensaver was installed"
}

# ---- TERM: the program cancels as a user would and restores the terminal

scenario_term() {
    export KES_ROOT=$work/term-machine
    start_setup 80 24 "$kessetup" "$work/saver/setup.exe"
    wait_for "Screensaver Installation" || return 0
    kill -TERM "$(cat "$work/pid")"
    wait_setup TERM >/dev/null
    check_restored TERM
    [ ! -e "$KES_ROOT/C/WINDOWS/Sample.scr" ] && pass "TERM: nothing installed" ||
        fail "TERM: the screensaver was installed"
}

# ---- a Latin-1 locale: the product's name in its characters, frames in
# ASCII, read from the bytes the terminal receives (in a pseudo-terminal of
# our own: tmux reads its panes as UTF-8)

scenario_latin1() {
    export KES_ROOT=$work/latin1-machine
    mkdir -p "$work/locales"
    if ! localedef -i en_GB -f ISO-8859-1 "$work/locales/en_GB.ISO-8859-1" 2>/dev/null; then
        fail "latin-1: no Latin-1 locale could be made"
        return 0
    fi
    # An en dash, which Latin-1 lacks, shows as '-'.
    sed 's/^product = .*/product = Café Crème – Noël/' "$source/samples/saver.manifest" \
        >"$work/latin1.manifest"
    pack "$work/latin1.manifest" "$source/samples/saver" "$work/latin1"
    env -u DISPLAY LOCPATH="$work/locales" LC_ALL=en_GB.ISO-8859-1 TERM=screen KES_ROOT="$KES_ROOT" \
        python3 "$source/tests/terminal/pty-session.py" "$work/latin1.bytes" escape \
        "$kessetup" "$work/latin1/setup.exe" >/dev/null
    local name
    name=$(printf 'Caf\351 Cr\350me - No\353l')
    if LC_ALL=C grep -q -F "$name" "$work/latin1.bytes" && LC_ALL=C grep -q -F -- '+-' "$work/latin1.bytes" &&
        ! LC_ALL=C grep -q $'\xe2\x94' "$work/latin1.bytes"; then
        pass "latin-1: the name in Latin-1, the frames in ASCII"
    else
        fail "latin-1: the name or the frames are not as a Latin-1 terminal shows them"
    fi
}

# ---- a crash: the terminal is put back before the program dies (no core
# dump left behind)

scenario_crash() {
    export KES_ROOT=$work/crash-machine
    local ended
    ended=$(ulimit -c 0; env -u DISPLAY LANG=C.UTF-8 TERM=screen KES_ROOT="$KES_ROOT" \
        python3 "$source/tests/terminal/pty-session.py" "$work/crash.bytes" crash \
        "$kessetup" "$work/saver/setup.exe")
    if [ "$ended" = $'signal 11\nmodes restored' ] &&
        LC_ALL=C grep -q -F $'\e[?1049l' "$work/crash.bytes"; then
        pass "crash: the terminal is restored"
    else
        fail "crash: the terminal is not restored ($ended)"
    fi
}

scenario_screensaver
scenario_animation
scenario_cancel
scenario_resize
scenario_term
scenario_latin1
scenario_crash

echo "$failures failed"
[ "$failures" -eq 0 ]
