# The program starts, shows its window and closes with F10, saving the work file.
source "$(dirname "$0")/harness.sh"
kw_start
kw_close
[ -f "$KW_WORK/CurrentWork.txt" ] || kw_fail "no CurrentWork.txt after closing"
[ ! -s "$KW_WORK/CurrentWork.txt" ] || kw_fail "the work file of an empty memo is not empty"
echo "startup and close: ok"
