# Listening live in the window, as a user meets it: F6 opens the listening window, Space on
# its Start button listens to the default input (the private sound server's null sink
# monitor), Morse played into the sink is decoded, Stop decides the rest, and "Save text..."
# writes the decoded text into a file named in the save dialog. KW_SCREENSHOT_DIR keeps a
# picture of the window while it listens.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pulse.sh"
kw_require paplay import

cli=${KEYWREN_CLI:?}
SHOTS=${KW_SCREENSHOT_DIR:-$KW_ROOT}
printf 'CQ CQ DE KEYWREN K' | "$cli" render --dictionary "$KW_WORK/Keywren.dat" --wpm 20 \
    --output "$KW_ROOT/cq.wav" || kw_fail "render failed"

kw_start_pulse "$KW_ROOT/monitor.raw"
kw_start
kw_key F6
kw_expect_window "Listening"
LW=$(kw_window_named "Listening")
xdotool windowfocus --sync "$LW"
kw_settle
# Start has the focus.
xdotool key space
kw_settle
paplay --device=kw "$KW_ROOT/cq.wav" || kw_fail "paplay failed"
sleep 4
kw_screenshot "$SHOTS/listening.png"
# Stop: what was heard is decided. Then Tab to "Save text..." (past Clear).
xdotool key space
kw_settle
xdotool key Tab Tab space
kw_expect_other_window "$KW_WINDOW" "$LW" >/dev/null || kw_fail "the save dialog did not appear"
kw_settle
xdotool type --delay 20 "$KW_ROOT/heard.txt"
xdotool key Return
for i in $(seq 50); do [ -s "$KW_ROOT/heard.txt" ] && break; sleep 0.1; done
[ "$(tr -s ' ' <"$KW_ROOT/heard.txt" | sed 's/ *$//')" = "CQ CQ DE KEYWREN K" ] ||
    kw_fail "the window decoded \"$(cat "$KW_ROOT/heard.txt" 2>/dev/null)\""
kw_close
echo "listening window: ok"
