# keywren-cli decode shows its progress on a terminal, and only there: through `script`, which
# gives the command a terminal, the progress line comes and is cleared before the text; into a
# file, standard error holds the summary alone.
source "$(dirname "$0")/harness.sh"

cli=${KEYWREN_CLI:?}
dict="$KW_WORK/Keywren.dat"
cd "$KW_ROOT"

printf 'CQ CQ DE KEYWREN K' | "$cli" render --dictionary "$dict" --wpm 20 --output cq.wav ||
    kw_fail "render failed"
script -qec "\"$cli\" decode --dictionary \"$dict\" cq.wav" /dev/null >tty.txt
grep -q 'decoding 0:[0-9][0-9] of 0:1[0-9]' tty.txt || kw_fail "no progress on a terminal: $(cat tty.txt)"
grep -q "$(printf '\033')\[KCQ CQ DE KEYWREN Kpitch" tty.txt ||
    kw_fail "the progress line was not cleared before the text: $(cat -v tty.txt)"
"$cli" decode --dictionary "$dict" cq.wav >out.txt 2>err.txt || kw_fail "decode failed"
[ "$(wc -l <err.txt)" = 1 ] && ! grep -q decoding err.txt ||
    kw_fail "progress written to a file: $(cat -v err.txt)"
echo "cli decode: ok"
