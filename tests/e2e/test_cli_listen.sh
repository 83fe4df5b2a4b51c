# keywren-cli listen on a private sound server: Morse played into a null sink is decoded live
# from the sink's monitor, the text written while listening goes on; the server goes away and
# comes back, and listening resumes by itself; SIGTERM ends it with the summary and status 0.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pulse.sh"
kw_require paplay

cli=${KEYWREN_CLI:?}
dict="$KW_WORK/Keywren.dat"
cd "$KW_ROOT"

printf 'CQ CQ DE KEYWREN K' | "$cli" render --dictionary "$dict" --wpm 20 --output cq.wav ||
    kw_fail "render failed"
printf 'TEST TEST DE KEYWREN K' | "$cli" render --dictionary "$dict" --wpm 20 --output test.wav ||
    kw_fail "render failed"

# Waits up to $2 seconds for the file $1 to hold the text $3.
wait_for() {
    for _ in $(seq $(($2 * 10))); do grep -q "$3" "$1" 2>/dev/null && return 0; sleep 0.1; done
    return 1
}

kw_start_pulse monitor.raw
"$cli" listen --dictionary "$dict" --source kw.monitor >text.txt 2>err.txt &
listener=$!
wait_for err.txt 5 listening || kw_fail "listen did not start: $(cat err.txt)"
paplay --device=kw cq.wav || kw_fail "paplay failed"
# The decoder needs the seconds after the last character to decide it.
wait_for text.txt 15 'CQ CQ DE KEYWREN K' ||
    kw_fail "the text did not come while listening: \"$(cat text.txt)\" $(cat err.txt)"

# The server dies and comes back: one line says the source is gone, listening resumes.
kw_stop_pulse
wait_for err.txt 5 'sound source is gone' || kw_fail "no word of the lost source: $(cat err.txt)"
kw_start_pulse monitor2.raw
wait_for err.txt 10 'listening again' || kw_fail "listening did not resume: $(cat err.txt)"
paplay --device=kw test.wav || kw_fail "paplay failed"
wait_for text.txt 15 'TEST TEST DE KEYWREN K' ||
    kw_fail "nothing decoded after the server came back: \"$(cat text.txt)\" $(cat err.txt)"

kill -TERM "$listener"
status=0
wait "$listener" || status=$?
[ "$status" = 0 ] || kw_fail "listen ended with status $status: $(cat err.txt)"
grep -q '^pitch [0-9]* Hz, speed [0-9.]* WPM, [0-9]* characters$' err.txt ||
    kw_fail "no summary at the end: $(cat err.txt)"
[ "$(grep -c 'sound source is gone' err.txt)" = 1 ] || kw_fail "the loss was said more than once: $(cat err.txt)"

# A source that does not exist is refused at once.
"$cli" listen --dictionary "$dict" --source no.such.source >/dev/null 2>bad.txt && kw_fail "a missing source was accepted"
grep -q 'cannot listen to "no.such.source"' bad.txt || kw_fail "unclear refusal: $(cat bad.txt)"
echo "cli listen: ok"
