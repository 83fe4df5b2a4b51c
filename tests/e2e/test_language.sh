# Languages as a user meets them: the design-text dump, Rus typed into parameter row 1 and
# applied with Set Current, a dump edited into another language loaded through Set Language
# File, the language kept in the profile across a restart.
source "$(dirname "$0")/harness.sh"

kw_require import convert

# Raw pixels of a screen area, for comparing what two states of the interface show.
kw_pixels() { kw_retry "no pixels of $1" import -window root -crop "$1" -depth 8 "rgb:$2"; }

# 1. The dump of the design texts: 133 lines, CR LF, no byte-order mark, beside the program.
(cd "$KW_WORK" && QT_QPA_PLATFORM=offscreen "$KW_PROG/keywren" -dump_default_language) >/dev/null 2>&1 ||
    kw_fail "-dump_default_language failed"
DUMP="$KW_PROG/CurrentLanguage.lng"
[ -f "$DUMP" ] || kw_fail "no CurrentLanguage.lng beside the program"
[ "$(head -c 3 "$DUMP" | od -An -tx1 | tr -d ' ')" != "efbbbf" ] || kw_fail "the dump starts with a BOM"
[ "$(grep -c $'\r$' "$DUMP")" = 133 ] && [ "$(wc -l <"$DUMP")" = 133 ] ||
    kw_fail "the dump does not have 133 CR LF lines"
[ "$(sed -n '87p' "$DUMP" | tr -d '\r')" = "Start" ] || kw_fail "line 87 of the dump is not Start"

# 2. Rus into row 1 of the grid, then Action > Set Current.
kw_start
kw_key F3
kw_expect_window "Settings"
SW=$(kw_window_named "Settings")
eval "$(xdotool getwindowgeometry --shell "$SW")"
SX=$X SY=$Y
kw_pixels "400x20+0+0" "$KW_ROOT/menu_en.rgb"
kw_pixels "400x380+$((SX + 130))+$((SY + 20))" "$KW_ROOT/labels_en.rgb"
import -window "$SW" "$KW_ROOT/settings.png" 2>/dev/null || kw_fail "no screenshot of the settings window"
ROW1=$(kw_colour_runs "$KW_ROOT/settings.png" 10 8080FF | head -n 1) # row 1 is the only light blue one
[ -n "$ROW1" ] || kw_fail "row 1 of the grid was not found"
xdotool mousemove $((SX + 75)) $((SY + ROW1)) click 1 # its value cell
kw_settle
xdotool type --delay 40 Rus
xdotool key Return
kw_settle
kw_open_first_menu "$SW" # Action
xdotool key Down Return # Set Current
kw_expect_window "Настройки"
kw_settle
kw_screenshot "${KW_SCREENSHOT_DIR:-$KW_ROOT}/language_russian.png"
kw_pixels "400x20+0+0" "$KW_ROOT/menu_ru.rgb"
kw_pixels "400x380+$((SX + 130))+$((SY + 20))" "$KW_ROOT/labels_ru.rgb"
cmp -s "$KW_ROOT/menu_en.rgb" "$KW_ROOT/menu_ru.rgb" && kw_fail "the main menu bar did not change"
cmp -s "$KW_ROOT/labels_en.rgb" "$KW_ROOT/labels_ru.rgb" && kw_fail "the grid labels did not change"

# 3. The dump edited into another language, loaded through Menu > Localization > Set
# Language File (typed into the open dialog).
awk 'BEGIN { ORS = "\r\n" } { sub(/\r$/, "") }
     NR == 2 { $0 = "Anfang" } NR == 3 { $0 = "Halt" } NR == 20 { $0 = "Sprachdatei" }
     NR == 73 { $0 = "Keywren Sprachprobe" } NR == 83 { $0 = "Menü" }
     NR == 112 { $0 = "Einstellungen" } { print }' "$DUMP" >"$KW_WORK/Deutsch.lng"
kw_focus
kw_open_first_menu "$KW_WINDOW"
# From the bottom: Exit, Clear Text, Localization; its first item: Set Language File.
xdotool key Up Up Up Right Return
# A file dialog reads its folder and icons first: on a loaded machine that takes seconds.
kw_expect_other_window "$KW_WINDOW" "$SW" >/dev/null || kw_fail "the open dialog did not appear"
kw_settle
xdotool type --delay 20 "$KW_WORK/Deutsch.lng"
xdotool key Return
kw_expect_window "Keywren Sprachprobe"
kw_expect_window "Einstellungen"
kw_close
tr -d '\r' <"$KW_PROG/keywren.ini" | grep -qx "ParameterItem2=$KW_WORK/Deutsch.lng" ||
    kw_fail "the profile does not name the language file in row 1"

# 4. The profile's row 1 applies at start: Rus, then a 134-line file (ignored: Rus stays).
sed -i 's/^ParameterItem2=[^\r]*/ParameterItem2=Rus/' "$KW_PROG/keywren.ini"
kw_start
kw_key F3
kw_expect_window "Настройки"
kw_close
{ cat "$KW_WORK/Deutsch.lng"; printf '\r\n'; } >"$KW_WORK/long.lng"
sed -i "s|^ParameterItem2=[^\r]*|ParameterItem2=$KW_WORK/long.lng|" "$KW_PROG/keywren.ini"
kw_start
kw_key F3
kw_expect_window "Settings"
kw_close
echo "languages: ok"
