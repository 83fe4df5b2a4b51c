# Speed tracking with the real program: a text keyed at 25 WPM by an uneven hand (every length
# off by up to about a tenth) with real X key events, into a telegraph that starts tracking at
# 15 WPM; the work file written at exit holds the text with at most one error. X events on a
# loaded machine land a few milliseconds off, which is why one error is allowed.
source "$(dirname "$0")/harness.sh"

TEXT="CQ CQ DE KEYWREN TEST"
# The keying of TEXT at 25 WPM with a spread of 0.10 (seed 14), from the fist simulator:
#   bench_tracking --keying "CQ CQ DE KEYWREN TEST" 25 0.10 14
# Positive numbers hold the key that many milliseconds, negative ones leave it up.
LENGTHS="147 -43 45 -43 172 -40 45 -131 139 -44 160 -50 46 -52 161 -329 144 -44 52 -54 152
-52 49 -122 155 -57 153 -52 45 -44 132 -338 164 -51 46 -43 45 -136 45 -368 146 -52 42 -52 155
-144 40 -104 136 -51 51 -46 130 -54 153 -131 46 -52 122 -42 129 -132 46 -60 146 -47 52 -120 43
-160 138 -48 39 -352 145 -113 46 -152 56 -52 42 -49 53 -142 149 -1000"

kw_write_profile 18=1 19=15

kw_start
# shellcheck disable=SC2086
kw_key_lengths Return $LENGTHS
[ -z "${KW_SCREENSHOT:-}" ] || kw_screenshot "$KW_SCREENSHOT"
kw_close

got=$(sed 's/ *$//' "$KW_WORK/CurrentWork.txt")
# Edit distance between what was keyed and what was decoded.
errors=$(awk -v a="$TEXT" -v b="$got" 'BEGIN {
    n = length(a); m = length(b)
    for (j = 0; j <= m; j++) d[0, j] = j
    for (i = 1; i <= n; i++) {
        d[i, 0] = i
        for (j = 1; j <= m; j++) {
            c = d[i - 1, j - 1] + (substr(a, i, 1) != substr(b, j, 1))
            if (d[i - 1, j] + 1 < c) c = d[i - 1, j] + 1
            if (d[i, j - 1] + 1 < c) c = d[i, j - 1] + 1
            d[i, j] = c
        }
    }
    print d[n, m] }')
[ "$errors" -le 1 ] || kw_fail "decoded '$got' for '$TEXT': $errors errors"
echo "speed tracking: '$got' ($errors errors)"
