# Helpers for end-to-end tests: the real keywren in a temporary program folder, run from a
# temporary work folder, on a private Xvfb, driven with real X key events.
# Source this file; it needs KEYWREN_BIN (set by CTest).
set -euo pipefail

KW_ROOT=$(mktemp -d /tmp/keywren-e2e.XXXXXX)
KW_PROG="$KW_ROOT/prog"       # the program's folder: profiles, -profile=, the language dump
KW_WORK="$KW_ROOT/work"       # the current folder: dictionary, work file, autosaves
mkdir -p "$KW_PROG" "$KW_WORK"
cp "$KEYWREN_BIN" "$KW_PROG/keywren"
cp "${KEYWREN_SOURCE:-$(dirname "${BASH_SOURCE[0]}")/../..}/resources/Keywren.dat" "$KW_WORK/"
# A world of its own: home, XDG folders, no D-Bus session (its autolaunch would litter the home).
export HOME="$KW_ROOT/home"
export XDG_RUNTIME_DIR="$KW_ROOT/runtime"
export XDG_CONFIG_HOME="$KW_ROOT/config" XDG_DATA_HOME="$KW_ROOT/data" XDG_CACHE_HOME="$KW_ROOT/cache"
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
export KEYWREN_UPDATE_URL=${KEYWREN_UPDATE_URL:-http://127.0.0.1:9/update.php}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset QT_QPA_PLATFORM

KW_PID=""
KW_XVFB_PID=""
KW_WINDOW=""

kw_cleanup() {
    [ -n "$KW_PID" ] && kill "$KW_PID" 2>/dev/null || true
    # Wait until the X server is gone: while it shuts down it unlinks its socket, which must
    # not happen after the next test's server has taken the same display number.
    if [ -n "$KW_XVFB_PID" ]; then
        kill "$KW_XVFB_PID" 2>/dev/null || true
        wait "$KW_XVFB_PID" 2>/dev/null || true
    fi
    rm -rf "$KW_ROOT"
}
trap kw_cleanup EXIT

# A test that cannot run its checks ends with status 77: CTest reports it as skipped, and
# under CI the run fails.
kw_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "cannot test: $tool is missing (scripts/setup installs it)" >&2; exit 77; }
    done
}

kw_fail() {
    echo "FAIL: $*" >&2
    [ -f "$KW_ROOT/keywren.log" ] && sed 's/^/  keywren: /' "$KW_ROOT/keywren.log" >&2
    exit 1
}

# Starts a private X server (auto-repeat on, as a user has it, unless KW_XVFB_ARGS says -r).
# Xvfb picks a free display itself (-displayfd), so tests running side by side never share one.
# -noreset: without it the server starts over whenever its last client leaves (the probe below,
# a closed program) and refuses the clients that connect meanwhile: seen on a busy machine as a
# program that "could not connect to display".
kw_start_x() {
    rm -f "$KW_ROOT/display"
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 ${KW_XVFB_ARGS:-} 3>"$KW_ROOT/display" >/dev/null 2>&1 &
    KW_XVFB_PID=$!
    local i
    for i in $(seq 100); do
        if [ -s "$KW_ROOT/display" ]; then
            export DISPLAY=":$(head -n 1 "$KW_ROOT/display")"
            xdpyinfo >/dev/null 2>&1 && return 0
        fi
        kill -0 "$KW_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    kw_fail "no X server could be started"
}

# Starts keywren with the given arguments from the work folder and waits for its window.
kw_start() { kw_start_program "$KW_PROG/keywren" "$@"; }

# The same for another copy of the program (or a launcher of it), started from
# ${KW_START_DIR:-$KW_WORK}; "${KW_WRAPPER[@]}" (if set) runs in front of it.
kw_start_program() {
    local program=$1
    shift
    [ -n "$KW_XVFB_PID" ] || kw_start_x
    (cd "${KW_START_DIR:-$KW_WORK}" && exec ${KW_WRAPPER[@]+"${KW_WRAPPER[@]}"} "$program" "$@") >"$KW_ROOT/keywren.log" 2>&1 &
    KW_PID=$!
    local i
    KW_WINDOW=""
    for i in $(seq 100); do
        KW_WINDOW=$(xdotool search --onlyvisible --name '^Keywren' 2>/dev/null | head -n 1 || true)
        [ -n "$KW_WINDOW" ] && break
        if ! kill -0 "$KW_PID" 2>/dev/null; then
            # A display lost to another server's shutdown: one fresh server, one more try.
            if [ -z "${KW_RETRIED:-}" ] && grep -q "could not connect to display" "$KW_ROOT/keywren.log"; then
                KW_RETRIED=1
                kill "$KW_XVFB_PID" 2>/dev/null || true
                KW_XVFB_PID=""
                kw_start_x
                kw_start_program "$program" "$@"
                return
            fi
            kw_fail "keywren ended during start-up"
        fi
        sleep 0.1
    done
    [ -n "$KW_WINDOW" ] || kw_fail "the main window did not appear"
    kw_focus
}

# There is no window manager: without the focus, keys go nowhere.
kw_focus() {
    xdotool windowfocus --sync "$KW_WINDOW"
    kw_settle
}

# Waits until the program has handled what it was sent: its GUI thread sleeps and has used
# no CPU time over 100 ms. Fails after 10 s.
kw_settle() {
    [ -n "$KW_PID" ] || return 0
    local stat=/proc/$KW_PID/task/$KW_PID/stat before after i
    before=$(kw_thread_ticks "$stat") || return 0
    for i in $(seq 100); do
        sleep 0.1
        after=$(kw_thread_ticks "$stat") || return 0
        [ "$after" = "$before" ] && [ "$(kw_thread_state "$stat")" = S ] && return 0
        before=$after
    done
    kw_fail "the program stayed busy for 10 s"
}
# Fields after the command name: 3 state, 14 utime, 15 stime.
kw_thread_state() { sed 's/^.*) //' "$1" 2>/dev/null | cut -d' ' -f1; }
kw_thread_ticks() { sed 's/^.*) //' "$1" 2>/dev/null | awk '{ print $12 + $13 }'; }

kw_window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
# Windows may take seconds to come on a loaded machine; the wait ends as soon as they do.
kw_expect_window() {
    local i
    for i in $(seq 100); do
        [ -n "$(kw_window_named "$1")" ] && return 0
        sleep 0.1
    done
    kw_fail "no window titled \"$1\""
}
# Waits for a window of the program other than the given ones (a dialog) and prints its id.
kw_expect_other_window() { # known windows...
    local w i
    for i in $(seq 100); do
        w=$(xdotool search --onlyvisible --classname keywren 2>/dev/null | while read -r id; do
            case " $* " in *" $id "*) ;; *) echo "$id" ;; esac
        done | head -n 1)
        [ -n "$w" ] && echo "$w" && return 0
        sleep 0.1
    done
    return 1
}
kw_expect_no_window() {
    local i
    for i in $(seq 50); do
        [ -z "$(kw_window_named "$1")" ] && return 0
        sleep 0.1
    done
    kw_fail "the window titled \"$1\" is still shown"
}

# Opens the first menu of a window's menu bar with a click near its left end, where the first
# title is in any font; the menu's items are then chosen with the keyboard.
kw_open_first_menu() { # window
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + 12)) $((Y + 8)) click 1
    kw_settle
}

# The vertical centres (from the image's top) of the runs of pixels of a colour in column x of
# an image, one a line, top first: in the settings grid, one a row-number cell of that colour.
kw_colour_runs() { # image x colour
    convert "$1" -crop "1x+$2+0" -depth 8 txt:- 2>/dev/null |
        awk -v c="#$3" 'toupper($3) == c { split($1, p, "[,:]"); y = p[2] + 0
             if (n && y == last + 1) { last = y; next }
             if (n) print int((first + last) / 2)
             first = last = y; n++ }
             END { if (n) print int((first + last) / 2) }'
}

kw_key() { xdotool key --window "$KW_WINDOW" "$@"; }
kw_keydown() { xdotool keydown "$1"; }
kw_keyup() { xdotool keyup "$1"; }

# Holds a key for the given milliseconds.
kw_press() {
    xdotool keydown "$1"
    sleep "$(awk "BEGIN { print $2 / 1000 }")"
    xdotool keyup "$1"
}

# Keys with KEY: a positive length (ms) holds it down that long, a negative one leaves it up.
# One xdotool command with its own sleeps, so no process start-up lands between two key events;
# no delay of its own after each event.
kw_key_lengths() { # KEY LENGTHS...
    local key=$1 ms script=()
    shift
    for ms in "$@"; do
        if [ "$ms" -gt 0 ]; then
            script+=(keydown --delay 0 "$key" sleep "$(awk "BEGIN { print $ms / 1000 }")" keyup --delay 0 "$key")
        else
            script+=(sleep "$(awk "BEGIN { print -($ms) / 1000 }")")
        fi
    done
    xdotool "${script[@]}"
}

kw_pause() { sleep "$(awk "BEGIN { print $1 / 1000 }")"; }

# Closes the program with F10 and waits until it has ended; fails if it does not end.
kw_close() {
    kw_focus
    xdotool key F10
    kw_wait_exit
}

kw_wait_exit() {
    local i
    for i in $(seq 100); do
        if ! kill -0 "$KW_PID" 2>/dev/null; then
            wait "$KW_PID" || kw_fail "keywren exited with status $?"
            KW_PID=""
            return 0
        fi
        sleep 0.1
    done
    kw_fail "keywren did not exit"
}

kw_screenshot() { kw_retry "no screenshot could be taken" import -window root "$1"; }

# Runs a command that a busy X server may refuse now and then (a screen grab, reading the
# keymap): up to three tries, its output on standard output; after the last refusal the test
# fails with WHAT and the command's reason.
kw_retry() { # what command...
    local what=$1 i
    shift
    for i in 1 2 3; do
        "$@" 2>"$KW_ROOT/retry.err" && return 0
        sleep 0.3
    done
    kw_fail "$what: $(cat "$KW_ROOT/retry.err")"
}

# Writes the profile beside the program: every row at its default except the given
# "ROW=VALUE" arguments (ParameterItem r+1 holds row r).
kw_write_profile() {
    local defaults=(VALUE Eng "" 1 900 60 Keywren.dat "*" 13 0 0 500 3 4 5 7 10 12 0 15
        CurrentWork.txt 120 "user_data_*.txt" YYYY_MM_DD_HH_NN_ZZZ "" "" "" "" "" "" 100 72 ""
        0 "" "" "" "" "" "" 1 "" "" "" "" "" "" "" "" "" "" "" "")
    local item
    for item in "$@"; do
        defaults[${item%%=*}]=${item#*=}
    done
    {
        printf '[TApplication.FormSettings]\r\nParameterCount=53\r\n'
        local r
        for r in $(seq 0 52); do
            printf 'ParameterItem%d=%s\r\n' $((r + 1)) "${defaults[$r]}"
        done
    } >"$KW_PROG/keywren.ini"
}
