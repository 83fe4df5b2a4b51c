# The function-key shortcuts of the main menu, pressed as a user would (real X key events):
# F1 shows and hides the about box, F3 the settings window, F2 starts and stops the telegraph,
# F4 clears the text, F10 ends the program. Windows are found by their titles; the telegraph
# and the memo are judged by the work file the program leaves.
source "$(dirname "$0")/harness.sh"

# A profile beside the program: no auto-start, short millisecond thresholds (row 10 = 1;
# rows 11-15: dot, dash, reject, character gap, word gap).
DOT=100 DASH=1500 REJECT=2500 CHARGAP=1000 WORDGAP=5000
kw_write_profile 3=0 10=1 11=$DOT 12=$DASH 13=$REJECT 14=$CHARGAP 15=$WORDGAP

fkey() {
    kw_focus
    xdotool key "$1"
    kw_pause 400
}

# Waits until a window with this title is shown (want=shown) or none is (want=hidden). The
# window system may add the application's name to a title ("Settings — Keywren").
wait_window() {
    local title=$1 want=$2 i found
    for i in $(seq 50); do
        found=$(xdotool search --onlyvisible --name "^$title( |\$)" 2>/dev/null | head -n 1 || true)
        if [ "$want" = shown ] && [ -n "$found" ]; then return 0; fi
        if [ "$want" = hidden ] && [ -z "$found" ]; then return 0; fi
        sleep 0.1
    done
    kw_fail "the window '$title' is not $want"
}

kw_start
kw_pause 300
wait_window "Keywren About" hidden
wait_window "Settings" hidden

fkey F1
wait_window "Keywren About" shown
fkey F1
wait_window "Keywren About" hidden

fkey F3
wait_window "Settings" shown
fkey F3
wait_window "Settings" hidden

# Stopped: the memo takes typing. F2 starts the telegraph: a dot keyed with Return decodes
# to "E". F2 stops it: the memo takes typing again (while running it is read-only).
kw_focus
xdotool type --delay 60 abc
fkey F2
kw_press Return 300 # a dot, far from the dash threshold on a busy machine
kw_pause $((CHARGAP * 2)) # past the character gap, well before the word gap
fkey F2
kw_focus
xdotool type --delay 60 x
kw_close
got=$(cat "$KW_WORK/CurrentWork.txt")
[ "$got" = "abcEx" ] || kw_fail "the work file holds '$got', expected 'abcEx'"

# The work is loaded again at the next start; F4 empties the memo, typed text included.
kw_start
kw_pause 300
kw_focus
xdotool type --delay 60 zz
fkey F4
kw_close
[ -f "$KW_WORK/CurrentWork.txt" ] || kw_fail "no CurrentWork.txt after closing"
got=$(cat "$KW_WORK/CurrentWork.txt")
[ -z "$got" ] || kw_fail "after F4 the work file holds '$got', expected nothing"
echo "shortcuts: ok"
