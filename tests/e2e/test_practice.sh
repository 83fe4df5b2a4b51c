# Practice with the real program, as a learner meets it: the practice window opened from the
# main menu, both exercises driven with real X key events.
# - Copying: F5 plays lesson 2 into the private null sink; the sound recorded at the sink's
#   monitor is decoded with keywren-cli decode and typed back; Ctrl+Enter scores it, and the
#   practice file holds a complete exercise of 11 characters without an error.
# - Sending: F5 starts; PARIS keyed with Enter at 12 WPM by an uneven hand (dashes 2.5 dots,
#   character gaps 2.3 units), Esc ends the keying, Ctrl+Enter scores it: the practice file
#   holds the sending exercise without an error and fist figures with the short dashes.
# KW_SCREENSHOT_DIR keeps a picture of the window after each exercise.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pulse.sh"
kw_require sox import

cli=${KEYWREN_CLI:?}
SHOTS=${KW_SCREENSHOT_DIR:-$KW_ROOT}
PRACTICE="$KW_WORK/Practice.json"

# The practice file's settings: the exercise's kind, and for sending the line to key.
write_practice() { # KIND OWN_LINE
    cat >"$PRACTICE" <<JSON
{"format": 1, "exercises": [], "settings": {"order": "koch", "customOrder": "", "lesson": 2,
 "content": "groups", "groupLengths": "five", "count": 2, "characterWpm": 20,
 "effectiveWpm": 20, "kind": "$1", "ownLine": "$2"}}
JSON
}

# The main menu from the bottom: Exit, Clear Text, Localization, Settings, Practice.
open_practice() {
    kw_open_first_menu "$KW_WINDOW"
    xdotool key Up Up Up Up Up Return
    kw_expect_window "Practice"
    PW=$(kw_window_named "Practice")
    xdotool windowfocus --sync "$PW"
    kw_settle
}

# The first number after "KEY": that follows the name "NAME" in the practice file.
figure() { # NAME KEY
    awk -v o="\"$1\"" -v k="\"$2\":" 'index($0, o) { f = 1 } f && index($0, k) {
        gsub(/[",]/, ""); print $2; exit }' "$PRACTICE"
}

# Copying.
write_practice copy ""
kw_write_profile
kw_start_pulse "$KW_ROOT/copy.raw"
kw_start
open_practice
xdotool key F5
# Two groups of five at 20 WPM take about ten seconds; wait until the sink has been quiet
# for two seconds after the last tone.
for _ in $(seq 60); do
    sleep 0.5
    last=$(kw_tones "$KW_ROOT/copy.raw" | tail -n 1 | awk '{ print $1 + $2 }')
    now=$(($(stat -c %s "$KW_ROOT/copy.raw") / 4 / 48))
    [ -n "$last" ] && [ "$(awk -v l="$last" -v n="$now" 'BEGIN { print (n - l > 2000) }')" = 1 ] && break
done
[ -n "$last" ] || kw_fail "the copying exercise was not heard at the sink"
kw_stop_recording
sox -t raw -r 48000 -e floating-point -b 32 -c 1 "$KW_ROOT/copy.raw" "$KW_ROOT/copy.wav"
heard=$("$cli" decode --dictionary "$KW_WORK/Keywren.dat" "$KW_ROOT/copy.wav" 2>/dev/null) ||
    kw_fail "the recording of the exercise could not be decoded"
[[ "$heard" =~ ^[KMR]{5}\ [KMR]{5}$ ]] || kw_fail "the exercise sounded as \"$heard\""
xdotool type --delay 40 "${heard,,}"
xdotool key ctrl+Return
kw_settle
import -window "$PW" "$SHOTS/practice_copy.png" 2>/dev/null || true
grep -q '"kind": "copy"' "$PRACTICE" && [ "$(figure exercises length)" = 11 ] ||
    kw_fail "no copying exercise of 11 characters stored: $(cat "$PRACTICE")"
grep -q '"complete": true' "$PRACTICE" || kw_fail "the copying exercise was stored unfinished"
! grep -q '"received"' "$PRACTICE" || kw_fail "errors were stored for a right answer"
kw_close

# Sending.
write_practice send PARIS
kw_start
open_practice
xdotool key F5
kw_settle
HAND="100 -100 250 -100 250 -100 100 -230 100 -100 250 -230 100 -100 250 -100 100 -230
100 -100 100 -230 100 -100 100 -100 100 -900"
# shellcheck disable=SC2086
kw_key_lengths Return $HAND
xdotool key Escape
kw_settle
xdotool key ctrl+Return
kw_settle
import -window "$PW" "$SHOTS/practice_send.png" 2>/dev/null || true
grep -q '"kind": "send"' "$PRACTICE" && [ "$(figure exercises length)" = 5 ] ||
    kw_fail "no sending exercise of 5 characters stored: $(cat "$PRACTICE")"
! grep -q '"received"' "$PRACTICE" || kw_fail "PARIS keyed was not read as PARIS: $(cat "$PRACTICE")"
dots=$(figure dots median)
dashes=$(figure dashes median)
[ "$(figure dashes count)" = 4 ] && [ "$(figure dots count)" = 10 ] ||
    kw_fail "the fist figures miss marks: $(cat "$PRACTICE")"
[ "$(awk -v a="$dashes" -v b="$dots" 'BEGIN { r = a / b; print (r > 2.1 && r < 2.9) }')" = 1 ] ||
    kw_fail "dashes of 2.5 dots measured as $dashes against dots of $dots"
kw_close
echo "practice: copied \"$heard\", sent PARIS, dashes $dashes / dots $dots"
