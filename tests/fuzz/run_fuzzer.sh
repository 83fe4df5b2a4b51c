#!/usr/bin/env bash
# Fuzzes one target for a while, starting from its seeds: run_fuzzer.sh PROGRAM SEEDS SECONDS.
# New inputs go to a scratch corpus that is removed afterwards; an input that breaks a property
# or crashes is printed in hex, so a failed CI run shows what to add to the seeds.
set -u
program=$1 seeds=$2 seconds=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/keywren-fuzz.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/corpus" "$scratch/artifacts"
"$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/artifacts/" "$scratch/corpus" "$seeds"
status=$?
for crash in "$scratch"/artifacts/*; do
    [ -f "$crash" ] || continue
    echo "input that failed ($(basename "$crash")):"
    od -An -tx1 -v "$crash" | head -n 40
done
exit $status
