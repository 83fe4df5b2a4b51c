#!/bin/bash
# Side-tone latency and idle CPU of the real program, measured at a PulseAudio null sink.
#
#   bench/latency.sh [BUILD_DIR]       (default: build/release; needs keywren and bench_latency)
#
# Starts a private PulseAudio daemon with a null sink, a private Xvfb and keywren (the
# telegraph starts by itself with the default settings), then:
#   1. idle CPU: keywren's CPU time over 20 s with the telegraph running and the sound device
#      open, nobody keying;
#   2. bench_latency: 20 presses of the input key sent with XTest, timed from the key event to
#      the first non-silent sample at the sink's monitor, and from the release to silence.
# KEYWREN_AUDIO_RATE / KEYWREN_AUDIO_SAMPLES in the environment try other device settings.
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
(cd "$ROOT/work" && SDL_AUDIODRIVER=pulseaudio exec "$ROOT/prog/keywren") >"$ROOT/keywren.log" 2>&1 &
KW_PID=$!
WINDOW=""
for _ in $(seq 100); do
    WINDOW=$(xdotool search --onlyvisible --name '^Keywren' 2>/dev/null | head -n 1 || true)
    [ -n "$WINDOW" ] && break
    sleep 0.1
done
[ -n "$WINDOW" ] || { echo "keywren did not show its window" >&2; cat "$ROOT/keywren.log" >&2; exit 1; }
xdotool windowfocus --sync "$WINDOW"
sleep 2

echo "device: ${KEYWREN_AUDIO_RATE:-48000} Hz, ${KEYWREN_AUDIO_SAMPLES:-64}-sample period"
pactl list sink-inputs 2>/dev/null | grep -E "Sample Specification|Latency" | sed 's/^\s*/  sink input: /' || true

TICKS=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$KW_PID/stat"; }
IDLE_SECONDS=20
c0=$(cpu); t0=$(date +%s.%N)
sleep "$IDLE_SECONDS"
c1=$(cpu); t1=$(date +%s.%N)
awk -v c="$((c1 - c0))" -v hz="$TICKS" -v a="$t0" -v b="$t1" \
    'BEGIN { p = 100 * c / hz / (b - a); printf "idle CPU (telegraph running, device open): %.2f%% of one core (%s)\n", p, p <= 0.5 ? "target met" : "target NOT met" }'

"$BENCH" --monitor "$SINK.monitor" --presses 20
