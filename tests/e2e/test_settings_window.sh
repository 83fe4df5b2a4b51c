# The settings window as a new user meets it: F3 opens it over the main window with the
# coloured grid, a value typed into the grid is the parameter at once, the key-code dialog
# takes a key through its capture button, and Action > Close hides the window again.
source "$(dirname "$0")/harness.sh"

kw_require import convert

SHOTS=${KW_SCREENSHOT_DIR:-$KW_ROOT}
KEY_DIALOG="Choose Key-Code" # interface text 5 in English

kw_start
kw_key F3
kw_expect_window "Settings"
SW=$(kw_window_named "Settings")
xdotool windowfocus --sync "$SW" 2>/dev/null || true
kw_settle
eval "$(xdotool getwindowgeometry --shell "$SW")"
SX=$X SY=$Y

# The grid with its row-number cells in the row colours.
import -window "$SW" "$SHOTS/settings_grid.png" 2>/dev/null || kw_fail "no screenshot of the settings window"
for colour in 8080FF FF0000 0000FF 00FF00 00FFFF FFFF00; do
    [ -n "$(kw_colour_runs "$SHOTS/settings_grid.png" 10 "$colour" | head -n 1)" ] ||
        kw_fail "no row-number cell coloured $colour"
done
# The red rows are 2 to 9: row 8, the input key, is the seventh. Row 20, the work file, is the
# first green one.
ROW8=$(kw_colour_runs "$SHOTS/settings_grid.png" 10 FF0000 | sed -n 7p)
ROW20=$(kw_colour_runs "$SHOTS/settings_grid.png" 10 00FF00 | head -n 1)
[ -n "$ROW8" ] && [ -n "$ROW20" ] || kw_fail "rows 8 and 20 of the grid were not found"

# A value typed into row 20: the work file's new name, used at the next save.
xdotool mousemove $((SX + 75)) $((SY + ROW20)) click 1
kw_settle
xdotool type --delay 40 edited.txt
xdotool key Return
kw_settle

# Row 8 with Alt+click: the key-code dialog on 13; the capture button, then the A key; OK.
xdotool mousemove $((SX + 75)) $((SY + ROW8)) keydown alt click 1 keyup alt
kw_expect_window "$KEY_DIALOG"
DW=$(kw_window_named "$KEY_DIALOG")
xdotool windowfocus --sync "$DW" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$DW")"
DX=$X DY=$Y
# The capture button starts at the dialog's left edge and only grows with its caption.
xdotool mousemove $((DX + 40)) $((DY + 63)) click 1
kw_settle
import -window "$DW" "$SHOTS/key_dialog_waiting.png" 2>/dev/null || kw_fail "no screenshot of the key-code dialog"
xdotool key a
kw_settle
import -window "$DW" "$SHOTS/key_dialog_chosen.png" 2>/dev/null || kw_fail "no screenshot of the key-code dialog"
xdotool key Tab Return # from the capture button to OK
kw_expect_no_window "$KEY_DIALOG"
import -window "$SW" "$SHOTS/settings_after_edit.png" 2>/dev/null || kw_fail "no screenshot of the settings window"

# Action > Close hides the window.
kw_open_first_menu "$SW"
xdotool key Up Return
kw_expect_no_window "Settings"

# At exit the work goes to the typed file name and the profile keeps the chosen key (row 8).
kw_close
[ -f "$KW_WORK/edited.txt" ] || kw_fail "the typed work-file name was not used at exit"
cat "$KW_PROG"/*.ini 2>/dev/null | tr -d '\r' | grep -qx 'ParameterItem9=65' ||
    kw_fail "the chosen key code 65 is not row 8 of the profile"
echo "settings window: ok"
