# What the sound benchmarks share: a private PulseAudio daemon with a null sink ($SINK, 48 kHz
# mono), a private Xvfb, keywren copied into a program folder of its own and started from a work
# folder with the shipped dictionary, its idle CPU, and N CPU-bound processes beside it.
# Source it with SRC (the source tree), KEYWREN (the program) and LOAD (the number of busy
# processes for start_load) set.
IDLE_SECONDS=${IDLE_SECONDS:-10}
SETTLE_SECONDS=${SETTLE_SECONDS:-6}

ROOT=$(mktemp -d /tmp/keywren-bench.XXXXXX)
export XDG_RUNTIME_DIR="$ROOT/runtime" XDG_CONFIG_HOME="$ROOT/config" HOME="$ROOT/home"
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$HOME" "$ROOT/work"
chmod 700 "$XDG_RUNTIME_DIR"
export KEYWREN_UPDATE_URL=http://127.0.0.1:9/update.php
SOCKET="$ROOT/pulse.socket"
SINK=kwbench
KW_PID="" XVFB_PID="" PULSE_PID=""
LOAD_PIDS=()

stop_load() {
    local p
    for p in "${LOAD_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${LOAD_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
    LOAD_PIDS=()
}
start_load() {
    local i
    for i in $(seq "$LOAD"); do
        (while :; do :; done) &
        LOAD_PIDS+=($!)
    done
}
cleanup() {
    stop_load
    [ -n "$KW_PID" ] && kill "$KW_PID" 2>/dev/null || true
    [ -n "$PULSE_PID" ] && kill "$PULSE_PID" 2>/dev/null || true
    # Until the X server is gone: while it shuts down it unlinks its socket, which must not
    # happen after the next benchmark's server has taken the same display number.
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    sleep 0.3
    rm -rf "$ROOT"
}
trap cleanup EXIT

# PulseAudio with one null sink at 48 kHz mono (the device's own format, so no resampler).
pulseaudio -D --exit-idle-time=-1 -n --use-pid-file=yes --log-target="file:$ROOT/pulse.log" \
    --load="module-null-sink sink_name=$SINK rate=48000 channels=1" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$SOCKET"
export PULSE_SERVER="unix:$SOCKET"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
PULSE_PID=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
pactl set-default-sink "$SINK"

# A display number far from the low ones other programs' X servers take (a server that shuts
# down unlinks its socket, which could by then be ours). -noreset: the server serves one
# program start after another, and need not start over each time its last client leaves.
for n in $(seq 150 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -r -noreset >"$ROOT/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 && break
    kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
done
[ -n "$XVFB_PID" ] || { echo "no X server" >&2; exit 1; }

cp "$SRC/resources/Keywren.dat" "$ROOT/work/"
mkdir -p "$ROOT/prog" && cp "$KEYWREN" "$ROOT/prog/keywren"
start_keywren() { # player, SDL driver, program arguments...
    local player=$1 driver=$2
    shift 2
    (cd "$ROOT/work" && KEYWREN_AUDIO=$player SDL_AUDIODRIVER=$driver exec "$ROOT/prog/keywren" "$@") \
        >"$ROOT/keywren.log" 2>&1 &
    KW_PID=$!
    local window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Keywren' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "keywren did not show its window" >&2; cat "$ROOT/keywren.log" >&2; exit 1; }
    xdotool windowfocus --sync "$window"
}

stop_keywren() {
    kill "$KW_PID" 2>/dev/null || true
    wait "$KW_PID" 2>/dev/null || true
    KW_PID=""
}

# keywren's run time so far in nanoseconds: every thread's (schedstat), summed, as a float's
# digits (awk's %d stops at 2^31, about two seconds); clock ticks are too coarse here.
runtime() { cat /proc/"$KW_PID"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }

idle_cpu() { # prints keywren's CPU share over IDLE_SECONDS, in percent of one core
    local r0 r1 t0 t1
    r0=$(runtime); t0=$(date +%s%N)
    sleep "$IDLE_SECONDS"
    r1=$(runtime); t1=$(date +%s%N)
    awk -v r="$((r1 - r0))" -v t="$((t1 - t0))" 'BEGIN { printf "%.2f", 100 * r / t }'
}

