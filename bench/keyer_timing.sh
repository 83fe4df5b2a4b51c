#!/bin/bash
# Element timing and idle CPU of the iambic keyer in the real program, at a PulseAudio null
# sink.
#
#   bench/keyer_timing.sh [--runs N] [--load N] [--wpm "15 25 40"] [--hold-ms MS]
#                         [--repeats N] [BUILD_DIR]
#
# BUILD_DIR defaults to build/release (it needs keywren and bench/bench_keyer_timing). For each
# run and speed, starts keywren in iambic mode A with the left Ctrl as the dot paddle and the
# right Ctrl as the dash paddle, and lets bench_keyer_timing hold the paddles and measure every
# tone and space at the sink's monitor against its nominal length (see bench_keyer_timing.cpp).
# Then the idle CPU of the running telegraph with the keyer (paddles up) and with the straight
# key. With --load N, N CPU-bound processes run beside the program while the paddles are held.
# --hold-ms and --repeats go to bench_keyer_timing (how long each paddle pattern is held, how
# often): `--wpm 30 --hold-ms 30000 --repeats 1 --load 2` holds a squeeze for 30 s under load.
set -euo pipefail

SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
RUNS=1 LOAD=0 SPEEDS="15 25 40" BUILD_ARG="" BENCH_ARGS=()
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) RUNS=$2; shift 2 ;;
        --load) LOAD=$2; shift 2 ;;
        --wpm) SPEEDS=$2; shift 2 ;;
        --hold-ms|--repeats) BENCH_ARGS+=("$1" "$2"); shift 2 ;;
        -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
        *) BUILD_ARG=$1; shift ;;
    esac
done
BUILD=$(cd "${BUILD_ARG:-$SRC/build/release}" && pwd)
KEYWREN="$BUILD/keywren"
BENCH="$BUILD/bench/bench_keyer_timing"
[ -x "$KEYWREN" ] && [ -x "$BENCH" ] || { echo "build keywren and bench_keyer_timing in $BUILD first" >&2; exit 2; }
source "$SRC/bench/sound_bench_env.sh"
SUMMARY="$ROOT/summary"
: >"$SUMMARY"
# Command-line parameters go into an existing profile only: the first start writes one at exit.
start_keywren pulse pulseaudio
xdotool key F10
wait "$KW_PID" || true
KW_PID=""
keyer() { echo "-parameters=2=163&8=162&9=${1:-1}&19=${2:-25}"; }

for run in $(seq "$RUNS"); do
    for wpm in $SPEEDS; do
        echo "=== run $run, $wpm WPM, load average $(cut -d' ' -f1-3 /proc/loadavg), $LOAD busy processes"
        start_keywren pulse pulseaudio "$(keyer 1 "$wpm")"
        [ "$LOAD" -gt 0 ] && start_load
        "$BENCH" --monitor "$SINK.monitor" --wpm "$wpm" --label "$run" "${BENCH_ARGS[@]}" | tee "$ROOT/out" | sed 's/^/    /' || true
        stop_load
        stop_keywren
        grep '^RESULT' "$ROOT/out" | cut -d' ' -f2- >>"$SUMMARY"
    done
    for mode in keyer straight; do
        start_keywren pulse pulseaudio "$(keyer "$([ $mode = keyer ] && echo 1 || echo 0)")"
        sleep "$SETTLE_SECONDS"
        cpu=$(idle_cpu)
        echo "=== run $run, idle CPU over $IDLE_SECONDS s with the $mode (telegraph running, nobody keying): $cpu% of one core"
        echo "$run idle_$mode=$cpu" >>"$SUMMARY"
        stop_keywren
    done
done

echo
echo "=== summary ($LOAD busy processes; targets: |error| median <= 1 ms, p95 <= 2 ms (loaded: 4 ms); idle <= 0.5%)"
cat "$SUMMARY"
