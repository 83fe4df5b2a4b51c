#!/usr/bin/env bash
# Runs one test program in a world of its own, so it passes the same on every machine and
# leaves nothing behind: a fresh home, XDG folders and current folder, no D-Bus session, and
# the program itself linked into a fresh folder (profiles are written beside the program).
# Usage: run_isolated.sh PROGRAM [ARGS...]; its exit status is the program's.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/keywren-test.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT
export HOME="$root/home"
export XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime"
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" \
    "$root/bin" "$root/work"
chmod 700 "$XDG_RUNTIME_DIR"

program=$1
shift
case $program in
*.sh) ;; # scripts make their own program folders
*)
    copy="$root/bin/$(basename "$program")"
    ln "$program" "$copy" 2>/dev/null || cp "$program" "$copy" || exit 1
    program=$copy
    ;;
esac
cd "$root/work" || exit 1
if [[ $program == *.sh ]]; then
    bash "$program" "$@"
else
    "$program" "$@"
fi
