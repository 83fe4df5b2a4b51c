#!/usr/bin/env bash
# Speed and memory of `keywren-cli decode-timings`: items (key-down and key-up lengths) a
# second with speed tracking off and on, and the peak memory of a long input.
#
# Material: random letters at 20 WPM (60 ms a unit), every length within 10% of its nominal
# one, five letters a word, from a fixed seed; and, with tracking on, the hardest case for
# the tracker: a run of dots with element gaps only, which never reaches a character gap.
#
#   bench/decode_timings.sh          10^5 and 10^6 items each way, 10^7 items for the memory
#   DECODE_TIMINGS_MEMORY=1000000 bench/decode_timings.sh   a smaller memory run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target keywren-cli >/dev/null
cli=${DECODE_TIMINGS_CLI:-$root/build/release/keywren-cli}
dict=$root/resources/Keywren.dat
work=$(mktemp -d /tmp/decode_timings.XXXXXX)
trap 'rm -rf "$work"' EXIT

keyed() { # COUNT -> COUNT lengths of random letters on standard output
    awk -v count="$1" 'BEGIN {
        srand(1)
        n = split(".- -... -.-. -.. . ..-. --. .... .. .--- -.- .-.. -- -. --- .--. --.- .-. " \
                  "... - ..- ...- .-- -..- -.-- --..", codes, " ")
        unit = 60; items = 0; letters = 0
        while (items < count) {
            code = codes[int(rand() * n) + 1]
            for (i = 1; i <= length(code) && items < count; ++i) {
                mark = substr(code, i, 1) == "." ? unit : 3 * unit
                printf "%d ", int(mark * (0.9 + 0.2 * rand())); ++items
                gap = i < length(code) ? unit : (++letters % 5 == 0 ? 7 * unit : 3 * unit)
                if (items < count) { printf "%d\n", -int(gap * (0.9 + 0.2 * rand())); ++items }
            }
        }
    }'
}

endless() { # COUNT -> a run of COUNT dots and element gaps
    awk -v count="$1" 'BEGIN { for (i = 0; i < count / 2; ++i) print "60 -60" }'
}

run() { # LABEL ITEMS FILE PARAMETERS
    /usr/bin/time -f "%e %M" -o "$work/time" "$cli" decode-timings --dictionary "$dict" \
        --parameters "$4" "$3" >/dev/null
    read -r seconds rss <"$work/time"
    printf "%-40s %9d items %8.2f s %10.0f items/s  peak RSS %7d KB\n" "$1" "$2" "$seconds" \
        "$(awk -v n="$2" -v s="$seconds" 'BEGIN { print (s > 0 ? n / s : 0) }')" "$rss"
}

fixed="10=1&11=40&12=120&13=1000&14=120&15=300"
for count in 100000 1000000; do
    keyed "$count" >"$work/keyed.txt"
    run "random letters, fixed thresholds" "$count" "$work/keyed.txt" "$fixed"
    run "random letters, speed tracking" "$count" "$work/keyed.txt" "18=1&19=20"
    endless "$count" >"$work/endless.txt"
    run "one endless run, speed tracking" "$count" "$work/endless.txt" "18=1&19=20"
done
count=${DECODE_TIMINGS_MEMORY:-10000000}
keyed "$count" >"$work/keyed.txt"
echo "input of $count items: $(du -k "$work/keyed.txt" | cut -f1) KB"
run "random letters, fixed thresholds" "$count" "$work/keyed.txt" "$fixed"
run "random letters, speed tracking" "$count" "$work/keyed.txt" "18=1&19=20"
