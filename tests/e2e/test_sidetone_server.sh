# The side tone of the real program through a private PulseAudio daemon, recorded at its null
# sink: the first press after start sounds in full; when the daemon is killed the program says
# so once and keys on (the decoder still decodes); when a daemon is back on the same socket the
# program says so and the next press sounds again.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pulse.sh"

# Waits for a line of the program's standard error.
wait_for_log() {
    for _ in $(seq 150); do grep -q "$1" "$KW_ROOT/keywren.log" && return 0; sleep 0.1; done
    kw_fail "no '$1' on standard error"
}

expect_one_full_tone() { # recording, hold in ms
    local tones longest
    read -r tones longest <<<"$(kw_tones "$1" | awk '{ n++; if ($2 > m) m = $2 } END { printf "%d %d\n", n, m }')"
    [ "$tones" = 1 ] && [ "$longest" -ge $(($2 / 2)) ] ||
        kw_fail "$3: $tones tone(s), the longest $longest ms, for one press of $2 ms"
}

# Millisecond thresholds (row 10 = 1): a 300 ms press is a dot.
kw_write_profile 10=1 11=150 12=700 13=1200 14=1000 15=1600

kw_start_pulse "$KW_ROOT/before.raw"
kw_start
kw_press Return 300
kw_pause 500
kw_stop_recording
expect_one_full_tone "$KW_ROOT/before.raw" 300 "first press after start"

kw_stop_pulse
wait_for_log "Keywren: sound lost"
kw_pause 2000 # a word gap: the dot before is a letter
kw_press Return 300
kw_pause 2000

kw_start_pulse "$KW_ROOT/after.raw"
wait_for_log "Keywren: sound back"
kw_press Return 300
kw_pause 500
kw_stop_recording
expect_one_full_tone "$KW_ROOT/after.raw" 300 "press after the server came back"
kw_pause 2000
kw_close

[ "$(grep -c "Keywren: sound lost" "$KW_ROOT/keywren.log")" = 1 ] || kw_fail "sound lost reported more than once"
[ "$(grep -c "Keywren: sound back" "$KW_ROOT/keywren.log")" = 1 ] || kw_fail "sound back reported more than once"
got=$(tr -cd E <"$KW_WORK/CurrentWork.txt")
[ "$got" = EEE ] || kw_fail "the work file holds '$(cat "$KW_WORK/CurrentWork.txt")', expected three E"
echo "side tone across a server restart: ok"
