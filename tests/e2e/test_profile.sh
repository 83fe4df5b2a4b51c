# Profiles and the command line with the real program: the profile written at exit, overrides
# that persist, another profile, window geometry that comes back, the language dump, and an
# installed copy whose folder is not writable.
source "$(dirname "$0")/harness.sh"

INI="$KW_PROG/keywren.ini"

ini_value() { # file key -> value (CR stripped)
    grep -i "^$2=" "$1" | head -n 1 | cut -d= -f2- | tr -d '\r'
}
expect_value() { # file key expected
    local got
    got=$(ini_value "$1" "$2")
    [ "$got" = "$3" ] || kw_fail "$(basename "$1"): $2 is '$got', expected '$3'"
}

# Root writes anywhere: without the override a read-only folder is read-only for it too.
KW_WRAPPER=()
[ "$(id -u)" = 0 ] && KW_WRAPPER=(setpriv --bounding-set=-dac_override,-dac_read_search)

kw_start_x

# The language dump: written beside the program, exit status 0, no window, no profile.
(cd "$KW_WORK" && timeout 30 "$KW_PROG/keywren" -profile=x.ini -DUMP_default_language) \
    >"$KW_ROOT/keywren.log" 2>&1 || kw_fail "the dump ended with status $?"
[ -s "$KW_PROG/CurrentLanguage.lng" ] || kw_fail "no CurrentLanguage.lng beside the program"
[ ! -e "$INI" ] || kw_fail "the dump wrote a profile"

# First start without a profile: the defaults, written at F10.
kw_start
kw_close
[ -f "$INI" ] || kw_fail "no profile after the first start"
expect_value "$INI" ParameterCount 53
expect_value "$INI" ParameterItem1 VALUE
expect_value "$INI" ParameterItem5 900
expect_value "$INI" ParameterItem7 Keywren.dat
expect_value "$INI" SGColumnWidth1 100
for key in fMain_Height fMain_Left fMain_Top fMain_Width FormSettings_Height FormSettings_Left \
    FormSettings_Top FormSettings_Width; do
    [[ "$(ini_value "$INI" $key)" =~ ^-?[0-9]+$ ]] || kw_fail "$key missing or not a number"
done
head -n 1 "$INI" | grep -q $'^\[TApplication.fMain\]\r$' || kw_fail "the profile does not start with the main window's section (CR LF)"

# Overrides on an existing profile persist into it.
kw_start '-parameters=4=1000&5=80'
kw_close
expect_value "$INI" ParameterItem5 1000
expect_value "$INI" ParameterItem6 80

# Window geometry comes back: the main window opens with the stored size and keeps it.
sed -i 's/^fMain_Width=.*/fMain_Width=517\r/; s/^fMain_Height=.*/fMain_Height=311\r/' "$INI"
kw_start
size=$(xdotool getwindowgeometry "$KW_WINDOW" | awk '/Geometry/ { print $2 }')
[ "$size" = "517x311" ] || kw_fail "the main window opened at $size, not 517x311"
kw_close
expect_value "$INI" fMain_Width 517
expect_value "$INI" fMain_Height 311
expect_value "$INI" ParameterItem5 1000

# Another profile in the program's folder: started from and written at exit; the default
# profile keeps its own values. Unknown keys of the file stay.
printf '[TApplication.FormSettings]\nParameterCount=53\nParameterItem1=VALUE\nParameterItem4=1\nParameterItem5=700\nMyNote=keep me\n' \
    >"$KW_PROG/other.ini"
kw_start -profile=other.ini
kw_close
expect_value "$KW_PROG/other.ini" ParameterItem5 700
expect_value "$KW_PROG/other.ini" ParameterItem7 Keywren.dat # a blank read falls back to the default
expect_value "$KW_PROG/other.ini" MyNote "keep me"
expect_value "$KW_PROG/other.ini" SGColumnWidth1 100
grep -q '^fMain_Width=' "$KW_PROG/other.ini" || kw_fail "other.ini did not get the main window's geometry"
grep -q $'\r$' "$KW_PROG/other.ini" || kw_fail "other.ini was not rewritten at exit"
expect_value "$INI" ParameterItem5 1000

# An installed copy: the program's folder is read-only, so the profile and the dump go to the
# user's configuration folder and start-up still works.
RO="$KW_ROOT/installed"
mkdir -p "$RO"
cp "$KW_PROG/keywren" "$RO/keywren"
chmod 555 "$RO"
CONFIG="$XDG_CONFIG_HOME/Keywren"
kw_start_program "$RO/keywren"
kw_close
[ -f "$CONFIG/keywren.ini" ] || kw_fail "no profile in $CONFIG for a read-only program folder"
expect_value "$CONFIG/keywren.ini" ParameterCount 53
[ ! -e "$RO/keywren.ini" ] || kw_fail "a profile appeared in the read-only folder"
kw_start_program "$RO/keywren" '-parameters=5=33'
kw_close
expect_value "$CONFIG/keywren.ini" ParameterItem6 33
(cd "$KW_WORK" && timeout 30 "${KW_WRAPPER[@]}" "$RO/keywren" -dump_default_language) \
    >"$KW_ROOT/keywren.log" 2>&1 || kw_fail "the dump of the installed copy ended with status $?"
[ -s "$CONFIG/CurrentLanguage.lng" ] || kw_fail "no CurrentLanguage.lng beside the profile in $CONFIG"
chmod 755 "$RO"

echo "profiles and command line: ok"
