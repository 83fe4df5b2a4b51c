#!/bin/bash
# Side-tone latency and idle CPU of the real program, measured at a PulseAudio null sink.
#
#   bench/latency.sh [BUILD_DIR]       (default: build/release; needs keywren and bench_latency)
#
# Starts a private PulseAudio daemon with a null sink and a private Xvfb; then, for each player
# (KEYWREN_PLAYERS, default "pulse sdl": keywren's own PulseAudio stream, then SDL's device),
# starts keywren (the telegraph starts by itself with the default settings) and measures:
#   1. idle CPU: keywren's CPU time over IDLE_SECONDS (10) with the telegraph running and the
#      player open, nobody keying;
#   2. bench_latency: 20 presses of the input key sent with XTest, timed from the key event to
#      the first non-silent sample at the sink's monitor, and from the release to silence.
# KEYWREN_AUDIO_RATE / KEYWREN_AUDIO_SAMPLES in the environment try other player settings (the
# PulseAudio stream's rate and target buffer, SDL's rate and period, in samples).
# KEYWREN_BENCH_LOG=PATH keeps each run's keywren output as PATH.<player>.
set -euo pipefail

SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "${1:-$SRC/build/release}" && pwd)
KEYWREN="$BUILD/keywren"
BENCH="$BUILD/bench/bench_latency"
[ -x "$KEYWREN" ] && [ -x "$BENCH" ] || { echo "build keywren and bench_latency in $BUILD first" >&2; exit 2; }

ROOT=$(mktemp -d /tmp/keywren-latency.XXXXXX)
export XDG_RUNTIME_DIR="$ROOT/runtime" XDG_CONFIG_HOME="$ROOT/config" HOME="$ROOT/home"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$HOME" "$ROOT/work"
chmod 700 "$XDG_RUNTIME_DIR"
export KEYWREN_UPDATE_URL=http://127.0.0.1:9/update.php
SOCKET="$ROOT/pulse.socket"
SINK=kwbench
KW_PID="" XVFB_PID="" PULSE_PID=""

cleanup() {
    [ -n "$KW_PID" ] && kill "$KW_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    [ -n "$PULSE_PID" ] && kill "$PULSE_PID" 2>/dev/null || true
    sleep 0.3
    rm -rf "$ROOT"
}
trap cleanup EXIT

# PulseAudio with one null sink at 48 kHz mono (the device's own format, so no resampler).
pulseaudio -D --exit-idle-time=-1 -n --use-pid-file=yes --log-target="file:$ROOT/pulse.log" \
    --load="module-null-sink sink_name=$SINK rate=48000 channels=1" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$SOCKET"
export PULSE_SERVER="unix:$SOCKET"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
PULSE_PID=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
pactl set-default-sink "$SINK"

for n in $(seq 150 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -r >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 && break
    kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
done
[ -n "$XVFB_PID" ] || { echo "no X server" >&2; exit 1; }

cp "$SRC/resources/Keywren.dat" "$ROOT/work/"
mkdir -p "$ROOT/prog" && cp "$KEYWREN" "$ROOT/prog/keywren"
TICKS=$(getconf CLK_TCK)
IDLE_SECONDS=${IDLE_SECONDS:-10}
STATUS=0

# One player: start keywren with it, measure its idle CPU, then the latency; close it.
measure() {
    local player=$1
    echo "=== player: $player (load average:$(uptime | sed 's/.*average://'))"
    (cd "$ROOT/work" && KEYWREN_AUDIO=$player SDL_AUDIODRIVER=pulseaudio exec "$ROOT/prog/keywren") \
        >"$ROOT/keywren.log" 2>&1 &
    KW_PID=$!
    local window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Keywren' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "keywren did not show its window" >&2; cat "$ROOT/keywren.log" >&2; exit 1; }
    xdotool windowfocus --sync "$window"
    sleep 2
    grep -h "Keywren:" "$ROOT/keywren.log" | sed 's/^/  /' || true
    pactl list sink-inputs 2>/dev/null | grep -E "Sample S[p]ecification|Latency" | sed 's/^\s*/  sink input: /' || true

    local c0 c1 t0 t1
    cpu() { awk '{print $14 + $15}' "/proc/$KW_PID/stat"; }
    c0=$(cpu); t0=$(date +%s.%N)
    sleep "$IDLE_SECONDS"
    c1=$(cpu); t1=$(date +%s.%N)
    awk -v c="$((c1 - c0))" -v hz="$TICKS" -v a="$t0" -v b="$t1" -v s="$IDLE_SECONDS" \
        'BEGIN { p = 100 * c / hz / (b - a); printf "idle CPU over %d s (telegraph running, player open): %.2f%% of one core (%s)\n", s, p, p <= 0.5 ? "target met" : "target NOT met" }'

    "$BENCH" --monitor "$SINK.monitor" --presses 20 || STATUS=$?
    [ -n "${KEYWREN_BENCH_LOG:-}" ] && cp "$ROOT/keywren.log" "$KEYWREN_BENCH_LOG.$player" 2>/dev/null
    kill "$KW_PID" 2>/dev/null || true
    wait "$KW_PID" 2>/dev/null || true
    KW_PID=""
}

for player in ${KEYWREN_PLAYERS:-pulse sdl}; do
    measure "$player"
done
exit "$STATUS"
