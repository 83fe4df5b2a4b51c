# Live keying with the real program: real X key events (keydown/keyup with sleeps) key two
# words with the Return key, including dashes held longer than the X auto-repeat delay; F10
# closes the program; the work file holds exactly the decoded text.
#
# Thresholds: a profile keywren.ini beside the program sets short millisecond thresholds.
# With KW_KEYING_PROFILE=0 the program's defaults serve instead (time mode 0, dot 500 ms: dot
# 500, dash 1500, reject 2000, character gap 2500, word gap 3500), about twice as slow.
source "$(dirname "$0")/harness.sh"

if [ "${KW_KEYING_PROFILE:-1}" = 1 ]; then
    # Millisecond mode (row 10 = 1); rows 11-15: dot, dash, reject, char gap, word gap.
    DOT=150 DASH=700 REJECT=1200 CHARGAP=1000 WORDGAP=1600
    kw_write_profile 10=1 11=$DOT 12=$DASH 13=$REJECT 14=$CHARGAP 15=$WORDGAP
else
    DOT=500 DASH=1500 REJECT=2000 CHARGAP=2500 WORDGAP=3500
fi

# Press lengths and pauses, each well inside its window.
DOT_HOLD=$(((DOT + DASH) / 2))          # a dot: 1000 ms by default (auto-repeat starts at 660)
DASH_HOLD=$(((DASH + REJECT) / 2))      # a dash: 1750 ms by default
ELEMENT_GAP=$((CHARGAP / 2))            # between the elements of a character
CHAR_GAP=$(((CHARGAP + WORDGAP) / 2))   # after a character, before the word gap
WORD_GAP=$((WORDGAP + CHARGAP / 2))     # after a word

# The whole keying runs as one xdotool command with its own sleeps, so no process start-up
# lands between a key event and the next.
SCRIPT=()
sec() { awk "BEGIN { print $1 / 1000 }"; }
key() { SCRIPT+=(keydown Return sleep "$(sec "$1")" keyup Return); }
pause() { SCRIPT+=(sleep "$(sec "$1")"); }

# "AN": .- -.
key $DOT_HOLD; pause $ELEMENT_GAP; key $DASH_HOLD; pause $CHAR_GAP
key $DASH_HOLD; pause $ELEMENT_GAP; key $DOT_HOLD; pause $WORD_GAP
# "TE": - .  then a word gap, which ends the text with a space
key $DASH_HOLD; pause $CHAR_GAP
key $DOT_HOLD; pause $WORD_GAP

kw_start
xdotool "${SCRIPT[@]}"
[ -z "${KW_SCREENSHOT:-}" ] || kw_screenshot "$KW_SCREENSHOT"
kw_close

got=$(cat "$KW_WORK/CurrentWork.txt")
[ "$got" = "AN TE " ] || kw_fail "the work file holds '$got', expected 'AN TE '"
echo "keying: ok"
