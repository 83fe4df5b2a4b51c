# keywren-cli decode as it is used from a shell:
# - on a terminal (through `script`, which gives the command one) the progress line comes and
#   is cleared before the text, and the text ends its line before the summary; into a file,
#   standard error holds the summary alone;
# - from a pipe and through a FIFO, where sox, which cannot know the length of what it reads
#   from a pipe, leaves the WAV's data size open: the whole text, exit status 0.
source "$(dirname "$0")/harness.sh"
kw_require script sox

cli=${KEYWREN_CLI:?}
dict="$KW_WORK/Keywren.dat"
text='CQ CQ DE KEYWREN K'
cd "$KW_ROOT"

printf '%s' "$text" | "$cli" render --dictionary "$dict" --wpm 20 --output cq.wav ||
    kw_fail "render failed"
script -qec "\"$cli\" decode --dictionary \"$dict\" cq.wav" /dev/null >tty.txt
grep -q 'decoding 0:[0-9][0-9] of 0:1[0-9]' tty.txt || kw_fail "no progress on a terminal: $(cat tty.txt)"
cr=$(printf '\r')
grep -q "$(printf '\033')\[K$text$cr\$" tty.txt ||
    kw_fail "the progress line was not cleared before the text, or the text did not end its line: $(cat -v tty.txt)"
grep -q "^pitch [0-9]* Hz, speed" tty.txt || kw_fail "the summary does not begin a line: $(cat -v tty.txt)"
"$cli" decode --dictionary "$dict" cq.wav >out.txt 2>err.txt || kw_fail "decode failed"
[ "$(wc -l <err.txt)" = 1 ] && ! grep -q decoding err.txt ||
    kw_fail "progress written to a file: $(cat -v err.txt)"
[ "$(cat out.txt)" = "$text" ] && [ "$(wc -l <out.txt)" = 0 ] ||
    kw_fail "a file got other than the text alone: $(cat -v out.txt)"

# sox reading raw samples from a pipe writes a WAV stream whose data size is left open.
stream() { sox cq.wav -t raw - | sox -t raw -r 11025 -e unsigned -b 8 -c 1 - -t wav - 2>/dev/null; }
[ "$(stream | od -An -tx1 -j40 -N4 | tr -d ' ')" = 00f0ff7f ] ||
    kw_fail "sox did not leave the data size open: $(stream | od -An -tx1 -N48)"
for input in - /dev/stdin; do
    stream | "$cli" decode --dictionary "$dict" "$input" >pipe.txt 2>pipe_err.txt ||
        kw_fail "decode $input from a pipe failed: $(cat pipe_err.txt)"
    [ "$(cat pipe.txt)" = "$text" ] || kw_fail "decode $input from a pipe gave \"$(cat pipe.txt)\""
done
mkfifo stream.wav
stream >stream.wav &
"$cli" decode --dictionary "$dict" stream.wav >fifo.txt 2>fifo_err.txt ||
    kw_fail "decode through a FIFO failed: $(cat fifo_err.txt)"
wait
[ "$(cat fifo.txt)" = "$text" ] || kw_fail "decode through a FIFO gave \"$(cat fifo.txt)\""
echo "cli decode: ok"
