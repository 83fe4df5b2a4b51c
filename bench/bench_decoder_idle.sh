#!/usr/bin/env bash
# CPU use of the whole keywren process while the telegraph runs and nobody keys: the decoder
# must sleep until its next deadline instead of spinning. Target: at most 0.5% of one core.
# Usage: bench/bench_decoder_idle.sh [path/to/keywren]   (default: build/release/keywren)
# The audio driver is the harness's (SDL_AUDIODRIVER=dummy unless set); a driver name that
# does not exist measures the program without a sound device. Per-thread figures follow.
# BENCH_PARAMETERS="18=1" runs it with those parameter items (here: speed tracking on).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export KEYWREN_BIN=${1:-${KEYWREN_BIN:-$here/../build/release/keywren}}
export KEYWREN_SOURCE=$here/..
[ -x "$KEYWREN_BIN" ] || { echo "no keywren at $KEYWREN_BIN" >&2; exit 2; }
source "$here/../tests/e2e/harness.sh"

SECONDS_MEASURED=${BENCH_SECONDS:-10}
# The default profile starts the telegraph at once.
kw_start ${BENCH_PARAMETERS:+"-parameters=$BENCH_PARAMETERS"}
kw_pause 2000                  # settle: start-up work is not the idle cost
ticks() { awk '{ print $14 + $15 }' "/proc/$KW_PID/stat"; }
per_thread() {
    local t
    for t in /proc/"$KW_PID"/task/*; do
        printf '%s %s %s\n' "${t##*/}" "$(tr ' ' _ <"$t/comm")" "$(awk '{ print $14 + $15 }' "$t/stat")"
    done | sort
}
hz=$(getconf CLK_TCK)
threads_before=$(per_thread)
before=$(ticks)
t0=$(date +%s.%N)
sleep "$SECONDS_MEASURED"
after=$(ticks)
t1=$(date +%s.%N)
threads_after=$(per_thread)
threads=$(ls "/proc/$KW_PID/task" | wc -l)
kw_close
awk -v b="$before" -v a="$after" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v n="$threads" 'BEGIN {
    cpu = (a - b) / hz; wall = t1 - t0
    printf "idle telegraph: %.3f s CPU in %.2f s = %.2f%% of one core (%d threads)\n",
        cpu, wall, 100 * cpu / wall, n }'
join <(echo "$threads_before") <(echo "$threads_after") |
    awk -v hz="$hz" -v s="$SECONDS_MEASURED" '{ printf "  thread %-18s %.2f%%\n", $2, 100 * ($5 - $3) / hz / s }'
