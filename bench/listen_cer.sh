#!/usr/bin/env bash
# Character error rate of `keywren-cli decode` against signal-to-noise ratio and speed, the
# decoding speed, and its peak memory on a short and a long recording.
#
# Material: random words of the shipped dictionary's symbols (letters, digits, punctuation,
# every one equally likely) from fixed seeds, rendered by `keywren-cli render` (exact timing,
# 11025 Hz 8-bit), with white noise added by bench_listen at fixed seeds; hand-keyed material
# (uneven timing, speed drift, fading, other rates and formats) comes from bench_listen synth.
# SNR is the tone's power while keyed over the noise's power within 3 kHz (see bench_listen.cpp).
# CER is the Levenshtein distance between sent and decoded text over the characters sent
# (spaces included).
#
#   bench/listen_cer.sh            the whole table (about 1,200 characters a cell, each noisy cell
#                                  the mean of five noise seeds; some minutes)
#   LISTEN_CHARS=300 bench/listen_cer.sh   a quicker, rougher run
#   bench/listen_cer.sh table|extra|air|memory|live   one part only
# air: Morse as a receiver gives it (bench_listen synth): a contact's plain text keyed by a
# human hand through a 300-2700 Hz receiver, with one impairment of the air at a time (a
# drifting and chirping transmitter, fading, a neighbour, static crashes, tight spacing, short
# clips); each row is the mean of two recordings of other seeds, texts and pitches.
# live: the same material decoded as live sound (characters as soon as decided), its CER beside
# the recording's, how long after the end of its last mark each character came (median, p95)
# and the CPU it took over the sound's length; the mean of five noise seeds a cell.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target keywren-cli bench_listen >/dev/null
cli=$root/build/release/keywren-cli
gen=$root/build/release/bench/bench_listen
dict=$root/resources/Keywren.dat
chars=${LISTEN_CHARS:-1200}
part=${1:-all}
work=$(mktemp -d /tmp/listen_cer.XXXXXX)
trap 'rm -rf "$work"' EXIT
audio_total=0
cpu_total=0

# decode FILE.wav [OPTIONS] -> prints the CER against $work/sent.txt; adds to the speed totals
decode() {
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$cli" decode --dictionary "$dict" "$@" \
        >"$work/out.txt" 2>"$work/err.txt"
    local cpu seconds
    cpu=$(awk '{print $1 + $2}' "$work/time")
    seconds=$("$gen" seconds "$1")
    audio_total=$(awk -v a="$audio_total" -v b="$seconds" 'BEGIN {print a + b}')
    cpu_total=$(awk -v a="$cpu_total" -v b="$cpu" 'BEGIN {print a + b}')
    "$gen" cer "$work/sent.txt" "$work/out.txt" | awk '{printf "%6.2f%%", 100 * $1}'
}

render() { # WPM PITCH SEED [EXTRA PARAMETERS]
    local dot=$(( (1200 + $1 / 2) / $1 ))
    "$gen" text --dictionary "$dict" --seed "$3" --characters "$chars" >"$work/sent.txt"
    "$cli" render --dictionary "$dict" --parameters "4=$2&11=$dot&13=1&14=2&15=4${4:-}" \
        --output "$work/clean.wav" <"$work/sent.txt"
}

cell() { # SNR SEED [DECODE OPTIONS] -> decodes $work/clean.wav with that much noise
    local snr=$1 seed=$2
    shift 2
    if [ "$snr" = clean ]; then
        decode "$work/clean.wav" "$@"
    else
        "$gen" noise --snr "$snr" --seed "$seed" "$work/clean.wav" "$work/noisy.wav"
        decode "$work/noisy.wav" "$@"
    fi
}

# cell_mean SNR -> the mean CER of the noise seeds below (clean: the one recording). Near the
# decoder's limit one noise recording decides a few characters either way: at 20 WPM -13 dB the
# same decoder gives 9.95 to 12.22 % over these five seeds, too wide to tell 0.3 points apart.
cell_mean() {
    if [ "$1" = clean ]; then
        cell clean 17
        return
    fi
    local seed sum=0
    for seed in "${noise_seeds[@]}"; do
        # Not in a subshell: decode adds to the speed totals.
        cell "$1" "$seed" >"$work/cell.txt"
        sum=$(awk -v a="$sum" '{gsub(/[ %]/, ""); print a + $0}' "$work/cell.txt")
    done
    awk -v s="$sum" -v n="${#noise_seeds[@]}" 'BEGIN {printf "%6.2f%%", s / n}'
}

snrs=(clean 10 0 -6 -10 -13)
noise_seeds=(17 18 19 20 21)
if [ "$part" = all ] || [ "$part" = table ]; then
    echo "CER by SNR in 3 kHz (rendered, exact timing; $chars characters a cell; with noise, the"
    echo "mean of noise seeds ${noise_seeds[*]})"
    printf "%-8s" "WPM"
    for s in "${snrs[@]}"; do printf "%9s" "$s"; done
    echo
    pitch=(550 700 850)
    i=0
    for wpm in 12 20 35; do
        render "$wpm" "${pitch[$i]}" "$wpm"
        printf "%-8s" "$wpm"
        for s in "${snrs[@]}"; do printf "%3s" ""; cell_mean "$s"; done
        echo
        i=$((i + 1))
    done
fi

if [ "$part" = all ] || [ "$part" = extra ]; then
    echo
    echo "Other material"
    for wpm in 5 60; do
        render "$wpm" 600 "$wpm"
        printf "%-52s" "rendered $wpm WPM, clean"; decode "$work/clean.wav"; echo
    done
    render 20 700 20
    for s in 0 -6 -10; do
        printf "%-52s" "rendered 20 WPM, $s dB, element by element"; cell "$s" 17 --elements; echo
    done
    render 20 730 21
    for s in -6 -10; do
        printf "%-52s" "rendered 20 WPM, 730 Hz (phase anew each element), $s dB"; cell "$s" 17; echo
    done
    render 25 800 31 "&14=5&15=8"
    printf "%-52s" "rendered Farnsworth (25 WPM characters, gaps x3), clean"; cell clean 1; echo
    printf "%-52s" "rendered Farnsworth (25 WPM characters, gaps x3), -6 dB"; cell -6 3; echo
    "$gen" text --dictionary "$dict" --seed 41 --characters "$chars" >"$work/sent.txt"
    synth() { # LABEL SNR OPTIONS...
        local label=$1 snr=$2
        shift 2
        "$gen" synth --dictionary "$dict" --text "$work/sent.txt" --snr "$snr" --seed 5 "$@" \
            "$work/synth.wav"
        printf "%-52s" "$label"; decode "$work/synth.wav"; echo
    }
    for j in 0.05 0.10 0.15; do
        for s in clean -6 -10; do
            synth "hand-keyed 20 WPM, jitter ±${j}, SNR $s" "$s" --wpm 20 --jitter "$j" --pitch 640
        done
    done
    synth "drift 15 -> 30 WPM, jitter ±0.05, -6 dB" -6 --wpm 15 --wpm-end 30 --jitter 0.05 --pitch 910
    synth "drift 30 -> 12 WPM, jitter ±0.05, -6 dB" -6 --wpm 30 --wpm-end 12 --jitter 0.05 --pitch 480
    for s in 0 -3 -6 -10; do
        synth "fading ±6 dB (7 s), 20 WPM, SNR $s" "$s" --wpm 20 --fade 6 --pitch 760
    done
    synth "pitch drifting 700 -> 712 Hz, 20 WPM, -8 dB" -8 --wpm 20 --pitch 700 --pitch-end 712
    synth "Farnsworth 20 WPM characters, gaps x2, -10 dB" -10 --wpm 20 --spacing 2 --pitch 1100
    synth "pitch 310 Hz, 18 WPM, 8 kHz 16-bit stereo, -6 dB" -6 --wpm 18 --pitch 310 --rate 8000 \
        --format s16 --channels 2
    synth "pitch 1480 Hz, 28 WPM, 48 kHz float, -6 dB" -6 --wpm 28 --pitch 1480 --rate 48000
    synth "pitch 880 Hz, 22 WPM, 44.1 kHz 8-bit, 0 dB" 0 --wpm 22 --pitch 880 --rate 44100 \
        --format u8
fi

if [ "$part" = all ] || [ "$part" = air ]; then
    echo
    echo "On the air (a contact's text, about 230 characters a recording; hand: dash 3.2 dots,"
    echo "gaps ±10 %, speed wandering; receiver 300-2700 Hz; mean of two recordings)"
    # air LABEL SYNTH OPTIONS... -> the mean CER of two recordings; with AIR_SPACES=1 also the
    # share of word spaces found and the spaces put where none was sent.
    air() {
        local label=$1
        shift
        local total=0 found=0 spaces=0 extra=0 seed cer f s e
        for seed in 1 2; do
            "$gen" text --qso yes --seed "$((seed + 60))" --characters "${AIR_CHARS:-230}" >"$work/sent.txt"
            "$gen" synth --dictionary "$dict" --text "$work/sent.txt" --seed "$seed" --rate 8000 \
                --band 300:2700 --pitch "$((560 + 170 * seed))" --dash 3.2 --jitter 0.1 \
                --wander 0.02 "$@" "$work/air.wav"
            cer=$(decode "$work/air.wav" | tr -d ' %')
            total=$(awk -v a="$total" -v b="$cer" 'BEGIN {print a + b}')
            read -r f s e < <("$gen" spaces "$work/sent.txt" "$work/out.txt")
            found=$((found + f)) spaces=$((spaces + s)) extra=$((extra + e))
        done
        printf "%-60s %6.2f%%" "$label" "$(awk -v t="$total" 'BEGIN {print t / 2}')"
        [ -n "${AIR_SPACES:-}" ] && printf "   word spaces %d of %d, %d extra" "$found" "$spaces" "$extra"
        echo
    }
    air "20 WPM, clean" --wpm 20
    air "20 WPM, 0 dB" --wpm 20 --snr 0
    air "20 WPM, -6 dB" --wpm 20 --snr -6
    air "20 WPM, -10 dB" --wpm 20 --snr -10
    air "drift 30 Hz a minute, 20 WPM, 0 dB" --wpm 20 --snr 0 --drift 30
    air "drift 30 Hz/min, chirp 25 Hz, hard keying, 15->25 WPM, 0 dB" --wpm 15 --wpm-end 25 \
        --snr 0 --drift 30 --chirp 25 --ramp 0
    for f in 0.1 0.25 0.5; do
        for s in 10 0; do
            air "fading ±10 dB at $f Hz, 25 WPM, $s dB" --wpm 25 --snr "$s" --fade 10 \
                --fade-period "$(awk -v f="$f" 'BEGIN {print 1 / f}')"
        done
    done
    for f in 0.1 0.5; do
        air "Rayleigh fading, $f Hz spread, 25 WPM, 10 dB" --wpm 25 --snr 10 --rayleigh "$f"
    done
    air "a neighbour 150 Hz away at -6 dB, 22 WPM, 0 dB" --wpm 20 --snr 0 --neighbours 150:-6:22
    air "a neighbour 300 Hz away at -3 dB, 15 WPM, 0 dB" --wpm 20 --snr 0 --neighbours -300:-3:15
    air "two neighbours (-200 Hz -3 dB 25 WPM, +250 Hz -6 dB 15 WPM), 0 dB" --wpm 20 --snr 0 \
        --neighbours -200:-3:25,250:-6:15
    air "static crashes, one a second, 20 WPM, 0 dB" --wpm 20 --snr 0 --crashes 1
    for w in 5 5.5 6; do
        AIR_SPACES=1 air "character gaps 3.0, word gaps $w units, 20 WPM, 0 dB" --wpm 20 --snr 0 \
            --char-gap 3 --word-gap "$w"
    done
    AIR_SPACES=1 air "character gaps 3.5, word gaps 5 units, 20 WPM, 0 dB" --wpm 20 --snr 0 \
        --char-gap 3.5 --word-gap 5
    AIR_SPACES=1 air "character gaps 3.8, word gaps 9 units, 20 WPM, 0 dB" --wpm 20 --snr 0 \
        --char-gap 3.8 --word-gap 9
    echo "Short clips, clean, no silence after the last mark (sent: decoded)"
    for text in "SOS" "TEST" "HB9YXL DE K4ZGX"; do
        printf '%s' "$text" >"$work/sent.txt"
        "$gen" synth --dictionary "$dict" --text "$work/sent.txt" --rate 8000 --wpm 20 \
            --lead 2 --tail 0 --pitch 700 "$work/clip.wav"
        "$cli" decode --dictionary "$dict" "$work/clip.wav" >"$work/out.txt" 2>/dev/null || true
        printf "    %-18s %-8s %s\n" "$text" "($("$gen" seconds "$work/clip.wav" | awk '{printf "%.1f s", $1}'))" \
            "\"$(cat "$work/out.txt")\""
    done
fi

if [ "$part" = all ] || [ "$part" = live ]; then
    # As in the table, each cell is the mean over the five noise seeds (at 35 WPM -10 dB the
    # live-recording difference of single seeds ran from -0.9 to +1.5 points), the range of
    # the differences beside it.
    echo
    echo "Live (20 ms blocks, characters as soon as decided), mean of noise seeds ${noise_seeds[*]}:"
    echo "CER live / recording (range of live - recording), latency, CPU"
    for wpm in 12 20 35; do
        render "$wpm" 700 "$wpm"
        for s in 0 -6 -10; do
            printf "%-8s %4s dB " "$wpm WPM" "$s"
            : >"$work/live.txt"
            for seed in "${noise_seeds[@]}"; do
                "$gen" noise --snr "$s" --seed "$seed" "$work/clean.wav" "$work/noisy.wav"
                offline=$(decode "$work/noisy.wav")
                echo "${offline%\%} $("$gen" live --dictionary "$dict" --sent "$work/sent.txt" \
                    --clean "$work/clean.wav" "$work/noisy.wav")" >>"$work/live.txt"
            done
            awk '{ n++; off += $1; live += 100 * $2; med += $3; p95 += $4; cpu += $5
                   d = 100 * $2 - $1; if (n == 1 || d < lo) lo = d; if (n == 1 || d > hi) hi = d }
                 END { printf "CER %6.2f%% / %6.2f%% (%+.2f..%+.2f)  latency median %.2f s, p95 %.2f s  CPU %.2f%%\n",
                              live / n, off / n, lo, hi, med / n, p95 / n, 100 * cpu / n }' "$work/live.txt"
        done
    done
fi

if [ "$audio_total" != 0 ]; then
    echo
    awk -v a="$audio_total" -v c="$cpu_total" \
        'BEGIN {printf "decoding speed: %.0f s of audio in %.1f s of CPU = %.0f x real time\n", a, c, a / c}'
fi

if [ "$part" = all ] || [ "$part" = memory ]; then
    echo
    echo "Peak memory (one pass over the file; 20 WPM rendered text at 11025 Hz)"
    for minutes in 1 60; do
        "$gen" text --dictionary "$dict" --seed 7 --characters $((minutes * 63)) >"$work/sent.txt"
        "$cli" render --dictionary "$dict" --parameters "4=700&11=60&13=1&14=2&15=4" \
            --output "$work/long.wav" <"$work/sent.txt"
        /usr/bin/time -f "%U %S %M" -o "$work/time" "$cli" decode --dictionary "$dict" \
            "$work/long.wav" >"$work/out.txt" 2>/dev/null
        read -r user sys rss <"$work/time"
        printf "%5.1f min of audio: peak RSS %6d KB, %.1f s CPU, CER %s\n" \
            "$("$gen" seconds "$work/long.wav" | awk '{print $1 / 60}')" "$rss" \
            "$(awk -v u="$user" -v s="$sys" 'BEGIN {print u + s}')" \
            "$("$gen" cer "$work/sent.txt" "$work/out.txt" | awk '{printf "%.2f%%", 100 * $1}')"
    done
fi
