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
    kw_settle
}

kw_start
kw_expect_no_window "Keywren About"
kw_expect_no_window "Settings"

fkey F1
kw_expect_window "Keywren About"
fkey F1
kw_expect_no_window "Keywren About"

fkey F3
kw_expect_window "Settings"
fkey F3
kw_expect_no_window "Settings"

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
xdotool type --delay 60 zz
fkey F4
kw_close
[ -f "$KW_WORK/CurrentWork.txt" ] || kw_fail "no CurrentWork.txt after closing"
got=$(cat "$KW_WORK/CurrentWork.txt")
[ -z "$got" ] || kw_fail "after F4 the work file holds '$got', expected nothing"
echo "shortcuts: ok"
