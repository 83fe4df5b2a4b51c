# The iambic keyer with the real program: the left and right Ctrl keys as the dot and dash
# paddles (rows 8 and 2), mode A at 10 WPM (120 ms units). "PARIS" keyed by taps, each paddle
# tapped while the element before it sounds (the keyer remembers it and sends it right after
# that element's space), decodes to "PARIS", and the private null sink hears 14 tones of
# exactly their lengths with exact spaces inside each character. A squeeze (dot, dash 10 ms
# later, both held 3 units) gives "A" in mode A and "R" in mode B.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pulse.sh"

kw_require xkbcomp
kw_start_x
# The paddles by key code: given a key name, xdotool also presses the modifier's first key
# (Control_L with Control_R), which a paddle adapter never does.
# The keymap is read once.
KEYMAP=$(kw_retry "the keymap could not be read" xkbcomp "$DISPLAY" -)
keycode() { awk -v k="<$1>" '$1 == k && !found { sub(";", "", $3); print $3; found = 1 }' <<<"$KEYMAP"; }
LEFT=$(keycode LCTL)
RIGHT=$(keycode RCTL)
[ -n "$LEFT" ] && [ -n "$RIGHT" ] || kw_fail "no key codes for the Ctrl keys"

UNIT=120
CODES=(".--." ".-" ".-." ".." "...")
seconds() { awk "BEGIN { print $1 / 1000 }"; }
paddle() { [ "$1" = . ] && echo "$LEFT" || echo "$RIGHT"; }

# One xdotool command with its own sleeps, so no process start-up lands between two events.
# Times in ms from the first press; `now` is where the script has got to.
SCRIPT=()
now=0
tap() { # AT ELEMENT: a 30 ms tap of the element's paddle at AT
    SCRIPT+=(sleep "$(seconds $(($1 - now)))" keydown --delay 0 "$(paddle "$2")"
        sleep 0.03 keyup --delay 0 "$(paddle "$2")")
    now=$(($1 + 30))
}
start=0 # of the element being sent
for code in "${CODES[@]}"; do
    tap $start "${code:0:1}" # the keyer is idle: the element starts at the press
    for ((k = 0; k < ${#code}; k++)); do
        length=$([ "${code:k:1}" = . ] && echo $UNIT || echo $((3 * UNIT)))
        # The next element's paddle, tapped while this one sounds, is sent after its space;
        # after the last element, a character gap.
        ((k + 1 < ${#code})) && tap $((start + UNIT / 2)) "${code:k+1:1}"
        start=$((start + length + (k + 1 < ${#code} ? UNIT : 3 * UNIT)))
    done
done

kw_write_profile 2=163 8=162 9=1 19=10 4=1000
kw_start_pulse "$KW_ROOT/paris.raw"
kw_start
xdotool "${SCRIPT[@]}"
kw_pause 1500
kw_stop_recording
kw_close
got=$(sed 's/ *$//' "$KW_WORK/CurrentWork.txt")
kw_tones "$KW_ROOT/paris.raw" >"$KW_ROOT/tones"
[ "$got" = PARIS ] || kw_fail "decoded '$got' for PARIS; tones: $(tr '\n' ';' <"$KW_ROOT/tones")"
elements=$(printf %s "${CODES[@]}")
[ "$(wc -l <"$KW_ROOT/tones")" = ${#elements} ] ||
    kw_fail "$(wc -l <"$KW_ROOT/tones") tones for ${#elements} elements: $(tr '\n' ';' <"$KW_ROOT/tones")"
# Lengths within 3 ms (the level crosses half its peak within half a period of the 1 kHz tone
# around the ramps' midpoints); spaces inside a character too.
awk -v unit=$UNIT -v elements="$elements" -v codes="${CODES[*]}" '
    BEGIN { n = split(codes, c, " "); for (i = 1; i <= n; i++) { last += length(c[i]); end[last] = 1 } }
    {
        want = substr(elements, NR, 1) == "." ? unit : 3 * unit
        d = $2 - want; if (d < 0) d = -d
        if (d > 3) { printf "element %d lasts %.2f ms, not %d\n", NR, $2, want; bad = 1 }
        if (NR > 1 && !end[NR - 1]) {
            space = $1 - prevEnd; d = space - unit; if (d < 0) d = -d
            if (d > 3) { printf "the space before element %d lasts %.2f ms, not %d\n", NR, space, unit; bad = 1 }
        }
        prevEnd = $1 + $2
    }
    END { exit bad }' "$KW_ROOT/tones" >"$KW_ROOT/timing" || kw_fail "$(cat "$KW_ROOT/timing")"

for mode in 1:A 2:R; do
    kw_write_profile 2=163 8=162 9=${mode%%:*} 19=10
    rm -f "$KW_WORK/CurrentWork.txt"
    kw_start
    xdotool keydown --delay 0 "$LEFT" sleep 0.01 keydown --delay 0 "$RIGHT" \
        sleep "$(seconds $((3 * UNIT - 10)))" keyup --delay 0 "$LEFT" keyup --delay 0 "$RIGHT"
    kw_pause 1500
    kw_close
    got=$(sed 's/ *$//' "$KW_WORK/CurrentWork.txt")
    [ "$got" = "${mode#*:}" ] || kw_fail "a squeeze in mode ${mode%%:*} gave '$got', not '${mode#*:}'"
done
echo "keyer: PARIS with ${#elements} exact tones, squeezes A and R: ok"
