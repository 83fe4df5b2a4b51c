# The side tone of the real program through a private PulseAudio daemon, recorded at its null
# sink: the first press after start sounds in full; when the daemon is killed the program says
# so once and keys on (the decoder still decodes); when a daemon is back on the same socket the
# program says so and the next press sounds again.
source "$(dirname "$0")/harness.sh"

export HOME="$KW_ROOT/home" DBUS_SESSION_BUS_ADDRESS=disabled: KEYWREN_AUDIO=pulse
mkdir -p "$HOME"
SOCKET="$KW_ROOT/pulse.socket"
export PULSE_SERVER="unix:$SOCKET"
RECORDER_PID=""

stop_pulse() {
    [ -n "$RECORDER_PID" ] && kill "$RECORDER_PID" 2>/dev/null && wait "$RECORDER_PID" 2>/dev/null
    RECORDER_PID=""
    local pid
    pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null) && kill -9 "$pid" 2>/dev/null
    # Gone once its pid is free; its socket file stays behind, as after a crash.
    for _ in $(seq 50); do [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
}
trap 'stop_pulse; kw_cleanup' EXIT

# A daemon with one null sink, and a recording of its monitor into the given file.
start_pulse() {
    pulseaudio -D -n --exit-idle-time=-1 --use-pid-file=yes --log-target=file:"$KW_ROOT/pulse.log" \
        --load="module-null-sink sink_name=kw rate=48000 channels=1" \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$SOCKET" ||
        kw_fail "pulseaudio did not start"
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    parec -d kw.monitor --raw --format=float32le --rate=48000 --channels=1 >"$1" 2>/dev/null &
    RECORDER_PID=$!
}

stop_recording() {
    kill "$RECORDER_PID" 2>/dev/null && wait "$RECORDER_PID" 2>/dev/null
    RECORDER_PID=""
}

# Prints "<tones> <longest tone in ms>" for a recording (a millisecond of silence ends a tone).
tones_in() {
    od -An -v -f -w4 "$1" | awk '
        { v = $1 < 0 ? -$1 : $1 }
        v > 3e-5 { if (!on || NR - last > 48) { tones++; start = NR }; on = 1; last = NR
                   if (last - start > longest) longest = last - start; next }
        END { printf "%d %d\n", tones, longest / 48 }'
}

# Waits for a line of the program's standard error.
wait_for_log() {
    for _ in $(seq 150); do grep -q "$1" "$KW_ROOT/keywren.log" && return 0; sleep 0.1; done
    kw_fail "no '$1' on standard error"
}

expect_one_full_tone() { # recording, hold in ms

    read -r tones longest <<<"$(tones_in "$1")"
    [ "$tones" = 1 ] && [ "$longest" -ge $(($2 / 2)) ] ||
        kw_fail "$3: $tones tone(s), the longest $longest ms, for one press of $2 ms"
}

# Millisecond thresholds (row 10 = 1): a 300 ms press is a dot.
kw_write_profile 10=1 11=150 12=700 13=1200 14=1000 15=1600

start_pulse "$KW_ROOT/before.raw"
kw_start
kw_press Return 300
kw_pause 500
stop_recording
expect_one_full_tone "$KW_ROOT/before.raw" 300 "first press after start"

stop_pulse
wait_for_log "Keywren: sound lost"
kw_pause 2000 # a word gap: the dot before is a letter
kw_press Return 300
kw_pause 2000

start_pulse "$KW_ROOT/after.raw"
wait_for_log "Keywren: sound back"
kw_press Return 300
kw_pause 500
stop_recording
expect_one_full_tone "$KW_ROOT/after.raw" 300 "press after the server came back"
kw_pause 2000
kw_close

[ "$(grep -c "Keywren: sound lost" "$KW_ROOT/keywren.log")" = 1 ] || kw_fail "sound lost reported more than once"
[ "$(grep -c "Keywren: sound back" "$KW_ROOT/keywren.log")" = 1 ] || kw_fail "sound back reported more than once"
got=$(tr -cd E <"$KW_WORK/CurrentWork.txt")
[ "$got" = EEE ] || kw_fail "the work file holds '$(cat "$KW_WORK/CurrentWork.txt")', expected three E"
echo "side tone across a server restart: ok"
