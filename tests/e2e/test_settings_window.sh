# The settings window as a new user meets it: F3 opens it over the main window with the
# coloured grid, a value typed into the grid is the parameter at once, the key-code dialog
# takes a key through its capture button, and Action > Close hides the window again.
source "$(dirname "$0")/harness.sh"

command -v import >/dev/null || { echo "SKIP: ImageMagick import is missing"; exit 0; }

kw_window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
kw_expect_window() {
    local i
    for i in $(seq 30); do
        [ -n "$(kw_window_named "$1")" ] && return 0
        sleep 0.1
    done
    kw_fail "no window titled \"$1\""
}
# Vertical pixel positions (from the window's top) where column x of a window image holds
# the colour: one number per line.
kw_rows_of_colour() { # image x colour
    convert "$1" -crop "1x+$2+0" -depth 8 txt:- 2>/dev/null |
        awk -v c="#$3" 'toupper($3) == c { split($1, p, "[,:]"); print p[2] }'
}

SHOTS=${KW_SCREENSHOT_DIR:-$KW_ROOT}
KEY_DIALOG="Choose Key-Code" # interface text 5 in English

kw_start
kw_key F3
kw_expect_window "Settings"
SW=$(kw_window_named "Settings")
xdotool windowfocus --sync "$SW" 2>/dev/null || true
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$SW")"
SX=$X SY=$Y

# The grid with its row-number cells in the row colours.
import -window "$SW" "$SHOTS/settings_grid.png" 2>/dev/null || kw_fail "no screenshot of the settings window"
for colour in 8080FF FF0000 0000FF 00FF00 00FFFF FFFF00; do
    [ -n "$(kw_rows_of_colour "$SHOTS/settings_grid.png" 10 "$colour" | head -n 1)" ] ||
        kw_fail "no row-number cell coloured $colour"
done
RED_LAST=$(kw_rows_of_colour "$SHOTS/settings_grid.png" 10 FF0000 | tail -n 1)  # row 8, input key
GREEN_FIRST=$(kw_rows_of_colour "$SHOTS/settings_grid.png" 10 00FF00 | head -n 1) # row 20, work file

# A value typed into row 20: the work file's new name, used at the next save.
xdotool mousemove $((SX + 75)) $((SY + GREEN_FIRST + 6)) click 1
sleep 0.3
xdotool type --delay 40 edited.txt
xdotool key Return
sleep 0.3

# Row 8 with Alt+click: the key-code dialog on 13; the capture button, then the A key; OK.
xdotool mousemove $((SX + 75)) $((SY + RED_LAST - 6)) keydown alt click 1 keyup alt
kw_expect_window "$KEY_DIALOG"
DW=$(kw_window_named "$KEY_DIALOG")
xdotool windowfocus --sync "$DW" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$DW")"
DX=$X DY=$Y
xdotool mousemove $((DX + 160)) $((DY + 63)) click 1 # capture button
sleep 0.3
import -window "$DW" "$SHOTS/key_dialog_waiting.png" 2>/dev/null || true
xdotool key a
sleep 0.3
import -window "$DW" "$SHOTS/key_dialog_chosen.png" 2>/dev/null || true
xdotool mousemove $((DX + 381)) $((DY + 63)) click 1 # OK
sleep 0.5
[ -z "$(kw_window_named "$KEY_DIALOG")" ] || kw_fail "the key-code dialog did not close with OK"
import -window "$SW" "$SHOTS/settings_after_edit.png" 2>/dev/null || true

# Action > Close hides the window.
xdotool mousemove $((SX + 28)) $((SY + 8)) click 1
sleep 0.4
xdotool key Up Return
sleep 0.5
[ -z "$(kw_window_named "Settings")" ] || kw_fail "Action > Close did not hide the settings window"

# At exit the work goes to the typed file name and the profile keeps the chosen key (row 8).
kw_close
[ -f "$KW_WORK/edited.txt" ] || kw_fail "the typed work-file name was not used at exit"
cat "$KW_PROG"/*.ini 2>/dev/null | tr -d '\r' | grep -qx 'ParameterItem9=65' ||
    kw_fail "the chosen key code 65 is not row 8 of the profile"
echo "settings window: ok"
