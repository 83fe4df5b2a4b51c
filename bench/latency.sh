#!/bin/bash
# Side-tone latency, tone integrity and idle CPU of the real program, measured at a PulseAudio
# null sink.
#
#   bench/latency.sh [--runs N] [--load N] [--presses N] [--players "pulse sdl"] [BUILD_DIR]
#
# BUILD_DIR defaults to build/release (it needs keywren and bench/bench_latency). Starts a
# private PulseAudio daemon with a null sink and a private Xvfb; then, in each run and for each
# player (keywren's own PulseAudio stream, and SDL's device through PulseAudio), starts keywren
# (the telegraph starts by itself with the default settings) and measures:
#   first  - the first press after start, about a second after the window shows;
#   idle   - keywren's CPU over IDLE_SECONDS (10) with the telegraph running and nobody keying,
#            after SETTLE_SECONDS (6) of quiet (longer than the SDL player's 3 s before it
#            closes its device);
#   after  - three presses, each after five seconds of silence (the SDL player then has to
#            open its device again);
#   keying - --presses (200) presses, holds and gaps of 40-300 ms (15-30 WPM keying).
# Last, the idle CPU of the SDL player on SDL's dummy driver (its audio thread's cost, without
# a sound server). With --load N, N CPU-bound processes run beside the program during the
# presses. Every press is timed from the XTest key event to the first sound at the sink's
# monitor and from the release to silence; a press without exactly one tone start within it
# is a fault (see bench_latency.cpp). A summary table of every run ends the output, with the
# load average at the start of each run.
#
# KEYWREN_AUDIO_RATE / KEYWREN_AUDIO_SAMPLES in the environment try other player settings.
# KEYWREN_BENCH_LOG=PATH keeps each run's keywren output as PATH.<run>.<player>.
set -euo pipefail

SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
RUNS=1 LOAD=0 PRESSES=200 PLAYERS="pulse sdl" BUILD_ARG=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) RUNS=$2; shift 2 ;;
        --load) LOAD=$2; shift 2 ;;
        --presses) PRESSES=$2; shift 2 ;;
        --players) PLAYERS=$2; shift 2 ;;
        -h|--help) sed -n '2,30p' "$0"; exit 0 ;;
        *) BUILD_ARG=$1; shift ;;
    esac
done
BUILD=$(cd "${BUILD_ARG:-$SRC/build/release}" && pwd)
KEYWREN="$BUILD/keywren"
BENCH="$BUILD/bench/bench_latency"
[ -x "$KEYWREN" ] && [ -x "$BENCH" ] || { echo "build keywren and bench_latency in $BUILD first" >&2; exit 2; }
source "$SRC/bench/sound_bench_env.sh"
SUMMARY="$ROOT/summary"
: >"$SUMMARY"

presses() { # label, bench_latency arguments...
    local label=$1
    shift
    "$BENCH" --monitor "$SINK.monitor" --label "$label" "$@" | tee "$ROOT/presses.out" | sed 's/^/    /'
    grep '^RESULT' "$ROOT/presses.out" | cut -d' ' -f3- >"$ROOT/result.$label"
}

measure() { # run, player
    local run=$1 player=$2 load cpu
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    echo "=== run $run, player $player, load average $load, $LOAD busy processes during presses"
    start_keywren "$player" pulseaudio
    [ "$LOAD" -gt 0 ] && start_load
    presses first --presses 1 --gap 200 --hold 150 --tail-ms 4000 --seed "$run"
    stop_load
    grep -h "Keywren:" "$ROOT/keywren.log" | sed 's/^/  /' || true
    sleep "$SETTLE_SECONDS"
    cpu=$(idle_cpu)
    echo "  idle CPU over $IDLE_SECONDS s (telegraph running, nobody keying): $cpu% of one core"
    [ "$LOAD" -gt 0 ] && start_load
    presses after --presses 3 --gap 5000 --hold 150 --seed "$run"
    presses keying --presses "$PRESSES" --seed "$run"
    stop_load
    [ -n "${KEYWREN_BENCH_LOG:-}" ] && cp "$ROOT/keywren.log" "$KEYWREN_BENCH_LOG.$run.$player" 2>/dev/null
    stop_keywren
    echo "$run $player ${load%% *} $cpu $(cat "$ROOT/result.first") | $(cat "$ROOT/result.after") | $(cat "$ROOT/result.keying")" >>"$SUMMARY"
}

for run in $(seq "$RUNS"); do
    for player in $PLAYERS; do
        measure "$run" "$player"
    done
    echo "=== run $run, SDL player on SDL's dummy driver: idle CPU"
    start_keywren sdl dummy
    sleep "$SETTLE_SECONDS"
    cpu=$(idle_cpu)
    echo "  idle CPU over $IDLE_SECONDS s: $cpu% of one core"
    stop_keywren
    echo "$run sdl-dummy - $cpu" >>"$SUMMARY"
done

# One row per run and player: the figures in milliseconds, "bad" counts faulty presses.
echo
echo "=== summary ($PRESSES presses per keying run, $LOAD busy processes; targets: idle <= 0.5%,"
echo "    keying 0 bad, down median <= 2 / p95 <= 4 (loaded: p95 <= 8), up median <= 4 / p95 <= 6)"
awk '
function field(s, k,   re) { re = k "=[^ ]*"; if (match(s, re)) return substr(s, RSTART + length(k) + 1, RLENGTH - length(k) - 1); return "-" }
BEGIN { printf "%-3s %-9s %-5s %-6s | %-13s | %-22s | %-4s %-7s %-7s %-7s %-7s %-6s\n", "run", "player", "load", "idle%", "first: down", "after idle: down med/max", "bad", "down50", "down95", "up50", "up95", "ppm" }
{
    n = split($0, part, "|")
    split(part[1], head, " ")
    if (head[2] == "sdl-dummy") { printf "%-3s %-9s %-5s %-6s |\n", head[1], head[2], "-", head[4]; next }
    first = part[1]; after = part[2]; keying = part[3]
    printf "%-3s %-9s %-5s %-6s | %6s ms %s | %6s / %6s ms %-6s | %-4s %-7s %-7s %-7s %-7s %-6s\n",
        head[1], head[2], head[3], head[4],
        field(first, "down_median"), (field(first, "bad") == "0" ? "ok " : "BAD"),
        field(after, "down_median"), field(after, "down_max"), (field(after, "bad") == "0" ? "ok" : "BAD"),
        field(keying, "bad"), field(keying, "down_median"), field(keying, "down_p95"),
        field(keying, "up_median"), field(keying, "up_p95"), field(keying, "clock_ppm")
}' "$SUMMARY"
