# Without a sound device: the program says so once in its status bar, and neither that nor the
# presses that would sound fill the terminal with the sound library's own messages. Presses too
# short for a dot at the default thresholds get a word in the status bar too.
#
# No sound device on any machine: SDL on ALSA with an empty ALSA configuration, which has no
# device at all; no PulseAudio server.
source "$(dirname "$0")/harness.sh"
kw_require convert

: >"$KW_ROOT/alsa.conf"
export KEYWREN_AUDIO=sdl SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$KW_ROOT/alsa.conf"
export PULSE_SERVER="unix:$KW_ROOT/no-pulse-here"

# Dark pixels of the window's status line (its last 20 rows): its text.
status_text_pixels() {
    kw_settle
    kw_screenshot "$KW_ROOT/shot.png"
    eval "$(xdotool getwindowgeometry --shell "$KW_WINDOW")"
    convert "$KW_ROOT/shot.png" -crop "${WIDTH}x20+${X}+$((Y + HEIGHT - 20))" -colorspace gray \
        -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:
}

# Auto-start on (row 3), the default thresholds: a dot takes 500 ms.
kw_write_profile 3=1
kw_start
[ "$(status_text_pixels)" -gt 20 ] || kw_fail "the status bar does not say that there is no sound"
grep -q "no sound device" "$KW_ROOT/keywren.log" || kw_fail "standard error does not say that there is no sound"

# Three brisk presses (200 ms), each would sound: a new word in the status bar (the text
# differs from the first), and not one line of ALSA's.
kw_screenshot "$KW_ROOT/before.png"
for _ in 1 2 3; do kw_press Return 200; kw_pause 300; done
kw_settle
kw_screenshot "$KW_ROOT/after.png"
eval "$(xdotool getwindowgeometry --shell "$KW_WINDOW")"
changed=$(compare -metric AE -crop "${WIDTH}x20+${X}+$((Y + HEIGHT - 20))" \
    "$KW_ROOT/before.png" "$KW_ROOT/after.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 20 ] || kw_fail "the status bar did not explain the short presses ($changed pixels changed)"
if grep -q "ALSA lib" "$KW_ROOT/keywren.log"; then
    kw_fail "the sound library's messages reached the terminal"
fi
[ "$(grep -c "no sound device" "$KW_ROOT/keywren.log")" = 1 ] || kw_fail "the missing sound was reported more than once"
kw_close
