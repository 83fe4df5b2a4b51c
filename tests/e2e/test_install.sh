# An installed copy: cmake --install lays out the program, the dictionary, the icon, the
# desktop entry and the AppStream metadata; the launcher the desktop entry runs starts Keywren
# in a per-user work folder seeded with the dictionary, and leaves the rest of the home alone.
source "$(dirname "$0")/harness.sh"

build=$(dirname "$KEYWREN_BIN")
prefix="$KW_ROOT/installed"
cmake --install "$build" --prefix "$prefix" >"$KW_ROOT/install.log" 2>&1 ||
    kw_fail "cmake --install failed: $(cat "$KW_ROOT/install.log")"

for f in bin/keywren bin/keywren-cli bin/keywren-launcher; do
    [ -x "$prefix/$f" ] || kw_fail "$f is not installed as a program"
done
app=net.keywren.Keywren
for f in share/keywren/Keywren.dat share/icons/hicolor/64x64/apps/keywren.png \
    share/applications/$app.desktop share/metainfo/$app.metainfo.xml; do
    [ -s "$prefix/$f" ] || kw_fail "$f is not installed"
done
cmp -s "$prefix/share/keywren/Keywren.dat" "$KEYWREN_SOURCE/resources/Keywren.dat" ||
    kw_fail "the installed dictionary differs from the shipped one"
grep -qx 'Exec=keywren-launcher' "$prefix/share/applications/$app.desktop" ||
    kw_fail "the desktop entry does not run the launcher"
grep -qx 'Icon=keywren' "$prefix/share/applications/$app.desktop" ||
    kw_fail "the desktop entry does not name the installed icon"
kw_require appstreamcli
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >"$KW_ROOT/as.log" 2>&1 ||
    kw_fail "AppStream metadata invalid: $(cat "$KW_ROOT/as.log")"

# Started as from a desktop menu: a fresh home, no XDG_DATA_HOME, some other current folder.
export HOME="$KW_ROOT/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME KEYWREN_WORKDIR
work="$HOME/.local/share/keywren"
elsewhere="$KW_ROOT/elsewhere"
mkdir -p "$elsewhere"

start_launcher() {
    KW_START_DIR="$elsewhere" kw_start_program "$prefix/bin/keywren-launcher"
}

start_launcher
kw_close
cmp -s "$work/Keywren.dat" "$KEYWREN_SOURCE/resources/Keywren.dat" ||
    kw_fail "the work folder was not seeded with the dictionary"
[ -f "$work/CurrentWork.txt" ] || kw_fail "the work file is not in the work folder"
# The files Keywren writes (work, autosaves, profiles, dumps, the dictionary copy) are in the
# work folder and nowhere else; what other programs leave in a home is not Keywren's.
keywren_files() {
    find "$@" \( -name CurrentWork.txt -o -name 'user_data_*' -o -name '*.ini' -o -name '*.lng' \
        -o -name Keywren.dat \) -print
}
stray=$(keywren_files "$elsewhere" "$HOME" | grep -v "^$work/" || true)
[ -z "$stray" ] || kw_fail "Keywren wrote files outside its work folder: $stray"

# A dictionary the user has changed in the work folder is kept at the next start.
printf 'Q --.-\r\n' >>"$work/Keywren.dat"
cp "$work/Keywren.dat" "$KW_ROOT/edited.dat"
start_launcher
kw_close
cmp -s "$work/Keywren.dat" "$KW_ROOT/edited.dat" || kw_fail "the user's dictionary was replaced"
echo "install: ok"
