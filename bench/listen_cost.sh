#!/bin/bash
# What listening costs in the real program over a long session: CPU and memory of keywren
# while its listening window decodes a 48 kHz source (the waterfall shown), measured at a
# private PulseAudio null sink whose monitor is the default input.
#
#   bench/listen_cost.sh [--minutes M] [--load N] [--source shared|input] [BUILD_DIR]
#
# BUILD_DIR defaults to build/release (it needs keywren and bench/bench_listen). 100 characters of
# Morse (random words, 20 WPM, 700 Hz, 0 dB SNR, 48 kHz float) are played into the sink over
# and over. keywren starts with its defaults (the telegraph running, nobody keying); its CPU is
# measured for IDLE_SECONDS before listening. Then F6 opens the listening window and Start
# listens; the script reports keywren's CPU (percent of one core, every thread's run time)
# and resident memory at 1 minute, at half time and at M minutes (default 60), and each
# thread's share. --source: what is listened to. shared (the default): the monitor of the sink
# the side tone plays on, which then renders every millisecond or two (the side tone holds it
# at 2 ms) and posts each piece to the listener, the hardest case; input: the monitor of a
# second null sink that only the material plays on, which posts every 20 ms as the listener
# asks, as a sound card's input does. Last, Stop and
# "Save text..." write what was decoded, and the script counts its characters against what
# was played: listening that stopped on the way would show there.
set -euo pipefail

SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MINUTES=60 LOAD=0 SOURCE=shared BUILD_ARG=""
while [ $# -gt 0 ]; do
    case "$1" in
        --minutes) MINUTES=$2; shift 2 ;;
        --load) LOAD=$2; shift 2 ;;
        --source) SOURCE=$2; shift 2 ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) BUILD_ARG=$1; shift ;;
    esac
done
BUILD=$(cd "${BUILD_ARG:-$SRC/build/release}" && pwd)
KEYWREN="$BUILD/keywren"
GEN="$BUILD/bench/bench_listen"
[ -x "$KEYWREN" ] && [ -x "$GEN" ] || { echo "build keywren and bench_listen in $BUILD first" >&2; exit 2; }
case "$SOURCE" in
    shared | input) ;;
    *) echo "--source is shared or input" >&2; exit 2 ;;
esac
source "$SRC/bench/sound_bench_env.sh"
PLAY_SINK=$SINK
if [ "$SOURCE" = input ]; then
    PLAY_SINK=kwinput
    pactl load-module module-null-sink sink_name=$PLAY_SINK rate=48000 channels=1 >/dev/null
fi
pactl set-default-source "$PLAY_SINK.monitor"
echo "listening to $PLAY_SINK.monitor ($SOURCE)"

# The material: 100 characters of random words.
DICT="$SRC/resources/Keywren.dat"
"$GEN" text --dictionary "$DICT" --seed 5 --characters 100 >"$ROOT/sent.txt"
"$GEN" synth --dictionary "$DICT" --text "$ROOT/sent.txt" --wpm 20 --pitch 700 --snr 0 \
    --rate 48000 --seed 5 "$ROOT/morse.wav"
echo "material: $("$GEN" seconds "$ROOT/morse.wav") s of Morse, played over and over"
PLAYS="$ROOT/plays"
: >"$PLAYS"
player() { while :; do paplay --device="$PLAY_SINK" "$ROOT/morse.wav" 2>/dev/null && echo >>"$PLAYS"; done; }

# "tid name run-time" of each of keywren's threads (names without spaces).
threads() {
    local t
    for t in /proc/"$KW_PID"/task/*; do
        echo "${t##*/} $(tr ' ' '_' <"$t/comm") $(cut -d' ' -f1 "$t/schedstat")"
    done | sort
}
rss() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' /proc/"$KW_PID"/status; }
# Resident memory by kind, in MB: anonymous (the heap), file-backed (the libraries' pages as
# they are touched) and shared (the sound and X servers' memory).
rss_kinds() {
    awk '/^Rss(Anon|File|Shmem)/ { printf "%s%.1f", sep, $2 / 1024; sep = "/" }' /proc/"$KW_PID"/status
}

start_keywren pulse pulseaudio
sleep "$SETTLE_SECONDS"
idle=$(idle_cpu)
echo "keywren idle (telegraph running, not listening): $idle % of one core, $(rss) MB resident"

start_load
player &
PLAYER_PID=$!
stop_player() { pkill -P "$PLAYER_PID" 2>/dev/null || true; kill "$PLAYER_PID" 2>/dev/null || true; }
trap 'stop_player; cleanup' EXIT
xdotool key F6
listening=""
for _ in $(seq 50); do
    listening=$(xdotool search --onlyvisible --name '^Listening$' 2>/dev/null | head -n 1 || true)
    [ -n "$listening" ] && break
    sleep 0.1
done
[ -n "$listening" ] || { echo "the listening window did not open" >&2; exit 1; }
xdotool windowfocus --sync "$listening"
sleep 0.5
xdotool key space # Start has the focus
start_ns=$(date +%s%N)
start_run=$(runtime)
threads >"$ROOT/threads.start"
last_ns=$start_ns last_run=$start_run
printf "%8s %14s %14s %10s %16s %6s\n" minute "CPU since last" "CPU since start" "RSS MB" \
    "anon/file/shm" load
half=$(( MINUTES / 2 ))
for at in 1 $half "$MINUTES"; do
    [ "$at" -lt 1 ] && continue
    while [ $(( ($(date +%s%N) - start_ns) / 1000000000 )) -lt $(( at * 60 )) ]; do sleep 1; done
    now_ns=$(date +%s%N) now_run=$(runtime)
    printf "%8s %13s%% %13s%% %10s %16s %6s\n" "$at" \
        "$(awk -v r=$((now_run - last_run)) -v t=$((now_ns - last_ns)) 'BEGIN { printf "%.2f", 100 * r / t }')" \
        "$(awk -v r=$((now_run - start_run)) -v t=$((now_ns - start_ns)) 'BEGIN { printf "%.2f", 100 * r / t }')" \
        "$(rss)" "$(rss_kinds)" "$(cut -d' ' -f1 /proc/loadavg)"
    last_ns=$now_ns last_run=$now_run
done
threads >"$ROOT/threads.end"
echo "by thread over the whole listening (percent of one core):"
join "$ROOT/threads.start" "$ROOT/threads.end" |
    awk -v t=$((last_ns - start_ns)) '{ printf "    %-16s %6.2f%%\n", $2, 100 * ($5 - $3) / t }'
stop_player
stop_load

# Stop (Start's button again), then Tab to "Save text..." past Clear.
xdotool windowfocus --sync "$listening"
xdotool key space
sleep 0.5
xdotool key Tab Tab space
sleep 1
xdotool type --delay 20 "$ROOT/heard.txt"
xdotool key Return
for _ in $(seq 50); do [ -s "$ROOT/heard.txt" ] && break; sleep 0.1; done
[ -n "${LISTEN_COST_TEXT:-}" ] && cp "$ROOT/heard.txt" "$LISTEN_COST_TEXT" && cp "$ROOT/sent.txt" "$LISTEN_COST_TEXT.sent"
plays=$(wc -l <"$PLAYS")
sent=$(tr -d ' \n' <"$ROOT/sent.txt" | wc -c)
heard=$(tr -d ' \n' <"$ROOT/heard.txt" 2>/dev/null | wc -c)
echo "played $plays times (${sent} characters each, $((plays * sent)) in all, besides spaces);" \
    "decoded $heard characters besides spaces"
