# keywren-cli decode as a user runs it: text on standard output with nothing added, the
# summary on standard error, a line a second with --verbose, a progress line only on a
# terminal, and exit status 2 with a message for files it cannot decode.
source "$(dirname "$0")/harness.sh"

cli=${KEYWREN_CLI:?}
dict="$KW_WORK/Keywren.dat"
cd "$KW_ROOT"

printf 'CQ CQ DE KEYWREN K' >sent.txt
"$cli" render --dictionary "$dict" --parameters '4=700&11=60&13=1&14=2&15=4' --output cq.wav \
    <sent.txt || kw_fail "render failed"
"$cli" decode --dictionary "$dict" cq.wav >out.txt 2>err.txt || kw_fail "decode failed: $(cat err.txt)"
cmp -s sent.txt out.txt || kw_fail "decoded \"$(cat out.txt)\" instead of \"$(cat sent.txt)\""
grep -qxE 'pitch 700 Hz, speed (19\.[89]|20\.[01]) WPM, 14 characters' err.txt ||
    kw_fail "unexpected summary: $(cat err.txt)"

"$cli" decode --dictionary "$dict" --verbose cq.wav >/dev/null 2>verbose.txt ||
    kw_fail "decode --verbose failed"
# A line a second: the first ones while the tone is looked for, then the estimates.
[ "$(grep -cE '^ +[0-9]+ s  ' verbose.txt)" -ge 10 ] ||
    kw_fail "expected a status line a second, got: $(cat verbose.txt)"
grep -qE '^ +[0-9]+ s  pitch 700\.[0-9] Hz  level -?[0-9.]+ dB  noise -?[0-9.]+ dB  speed (19\.[89]|20\.[01]) WPM$' verbose.txt ||
    kw_fail "no line with the estimates: $(cat verbose.txt)"

# Progress on a terminal only: `script` gives the command a terminal for its output.
script -qec "\"$cli\" decode --dictionary \"$dict\" cq.wav" /dev/null >tty.txt
grep -q 'decoding 0:[0-9][0-9] of 0:1[0-9]' tty.txt || kw_fail "no progress on a terminal: $(cat tty.txt)"
grep -q 'decoding' err.txt && kw_fail "progress written to a file"

expect_refusal() { # FILE MESSAGE
    local status=0
    "$cli" decode --dictionary "$dict" "$1" >out.txt 2>err.txt || status=$?
    [ "$status" = 2 ] || kw_fail "$1: exit status $status, expected 2"
    grep -q "$2" err.txt || kw_fail "$1: message \"$(cat err.txt)\" lacks \"$2\""
    [ ! -s out.txt ] || kw_fail "$1: wrote text: $(cat out.txt)"
}
: >empty.wav
expect_refusal empty.wav "the file is empty"
cp sent.txt text.wav
expect_refusal text.wav "not a WAV file"
head -c 20000 cq.wav >cut.wav
expect_refusal cut.wav "truncated WAV file"
expect_refusal missing.wav "cannot open"
echo "cli decode: ok"
