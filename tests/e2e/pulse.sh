# A private PulseAudio daemon with one null sink ("kw", 48 kHz mono) for end-to-end tests, and
# recordings of its monitor. Source after harness.sh; the program plays through the daemon.
kw_require pulseaudio pactl parec od
export KEYWREN_AUDIO=pulse
KW_PULSE_SOCKET="$KW_ROOT/pulse.socket"
export PULSE_SERVER="unix:$KW_PULSE_SOCKET"
KW_RECORDER_PID=""

kw_stop_recording() {
    [ -n "$KW_RECORDER_PID" ] && kill "$KW_RECORDER_PID" 2>/dev/null && wait "$KW_RECORDER_PID" 2>/dev/null
    KW_RECORDER_PID=""
}

kw_stop_pulse() {
    kw_stop_recording
    local pid
    pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null) && kill -9 "$pid" 2>/dev/null
    # Gone once its pid is free; its socket file stays behind, as after a crash.
    for _ in $(seq 50); do [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
}
trap 'kw_stop_pulse; kw_cleanup' EXIT

# Starts the daemon and records its monitor into the given file (raw 32-bit float, 48 kHz).
kw_start_pulse() {
    pulseaudio -D -n --exit-idle-time=-1 --use-pid-file=yes --log-target=file:"$KW_ROOT/pulse.log" \
        --load="module-null-sink sink_name=kw rate=48000 channels=1" \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$KW_PULSE_SOCKET" ||
        kw_fail "pulseaudio did not start"
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    parec -d kw.monitor --raw --format=float32le --rate=48000 --channels=1 >"$1" 2>/dev/null &
    KW_RECORDER_PID=$!
}

# The tones of a recording, one line each: "<start ms> <length ms>" (fractions of a ms). A tone
# is where the level exceeds half the loudest sample; a millisecond below it ends the tone.
kw_tones() {
    od -An -v -f -w4 "$1" | awk '
        { v[NR] = $1 < 0 ? -$1 : $1; if (v[NR] > peak) peak = v[NR] }
        END {
            for (i = 1; i <= NR; i++) {
                if (v[i] <= peak / 2) continue
                if (on && i - last > 48) { printf "%.2f %.2f\n", start / 48, (last - start) / 48; on = 0 }
                if (!on) { on = 1; start = i }
                last = i
            }
            if (on) printf "%.2f %.2f\n", start / 48, (last - start) / 48
        }'
}
