#!/usr/bin/env bash
# The program itself under an X server (run through xvfb-run), port 1 on a pseudo-terminal
# behind the emulated adapter, an example file on its command line: the caption shows the
# file, a click on Go of Sequence 1 runs it through QSerialPort and the adapter to the
# board's EEPROM, and the close box ends the program with the port closed. The adapter's
# report, written when the program ends, holds the bus traffic and the calls.
# It runs in the home of its own that tests/support/isolated-home.sh gives it.
#   program_test.sh PROGRAM XWINDOW PTY_HOST PRELOAD EXAMPLES_DIR
set -euo pipefail
program=$1
xwindow=$2
pty_host=$3
preload=$4
examples=$5
tmp=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
unset VANTOREL_PORT1
fail() { echo "FAIL: $*" >&2; exit 1; }

report=$tmp/adapter-report
caption="I2C/Microwire Vantorel V 3. 0. 0 : eeprom-read.scm"
# Only the program gets the adapter; the X server and these tools do not.
QT_QPA_PLATFORM=xcb VANTOREL_ADAPTER_REPORT=$report \
    "$pty_host" env LD_PRELOAD="$preload" "$program" "$examples/eeprom-read.scm" 2>"$tmp/stderr" &
pid=$!
"$xwindow" wait "$caption" || fail "no window captioned '$caption'"
echo "program: $caption"
sleep 1
read -r width height < <("$xwindow" size "$caption")
# Go of Sequence 1: in the frame "Sequence 1" (120, 0 twips), at 7560, 360, 372 x 252
# twips; 12 twips a pixel, below the menu bar (the window's height less the 594-pixel
# client area).
menu=$((height - 594))
"$xwindow" click "$caption" $(((120 + 7560 + 186) / 12)) $((menu + (360 + 126) / 12))
sleep 1
"$xwindow" close "$caption"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the close box did not end the program"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { cat "$tmp/stderr" >&2; fail "the program ended with status $status"; }
[ -f "$report" ] || fail "the adapter wrote no report (was it loaded?)"
cat "$report"
# Go 1 of eeprom-read.scm sets the EEPROM's address to 0: A0 and 00, both acknowledged.
grep -q '^bus .*S A0+ 00+ P' "$report" || fail "Go 1 did not reach the EEPROM through the adapter"
if grep -q 'cannot open' "$tmp/stderr"; then cat "$tmp/stderr" >&2; fail "the port did not open"; fi
echo "OK"
