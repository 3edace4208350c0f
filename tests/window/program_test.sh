#!/usr/bin/env bash
# The real program under an X server (run through xvfb-run) and offscreen: it starts,
# shows its fixed-size window, and closes from its close box, writing its settings.
# Its settings go to the home of its own that tests/support/isolated-home.sh runs it in.
#   program_test.sh PROGRAM XWINDOW OUTDIR
set -euo pipefail
program=$1
xwindow=$2
outdir=$3
title="I2C/Microwire Vantorel"

export VANTOREL_PORT1=testboard

fail() { echo "FAIL: $*" >&2; exit 1; }

# --- under the X server ------------------------------------------------------------------
QT_QPA_PLATFORM=xcb "$program" &
pid=$!
"$xwindow" wait "$title" || { kill "$pid" 2>/dev/null; fail "the window did not show"; }
sleep 1
read -r width height < <("$xwindow" size "$title")
echo "window: ${width} x ${height}"
# The client area is 694 x 594 pixels (8328 x 7128 twips), below the menu bar; the window
# is held at an outer size of 704 x 646 (8445 x 7752 twips), frame included.
[ "$width" -ge 694 ] && [ "$width" -le 704 ] || { kill "$pid"; fail "width $width"; }
[ "$height" -gt 594 ] && [ "$height" -le 646 ] || { kill "$pid"; fail "height $height"; }
if command -v import >/dev/null; then
    import -window root -crop "${width}x${height}+0+0" "$outdir/window-screenshot.png" 2>/dev/null || true
fi
"$xwindow" close "$title"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "the close box did not end the program"; fi
wait "$pid" || fail "the program ended with status $?"
ini=$XDG_CONFIG_HOME/Korvane/Korvane.ini
[ -f "$ini" ] || fail "no settings written ($ini)"
for key in Port Timer Microwire Analizis Start; do
    grep -q "^$key=" "$ini" || fail "setting $key not written"
done
grep -q '^Microwire=0' "$ini" || fail "Microwire not 0"
grep -q '^Analizis=True' "$ini" || fail "Analizis not True"
grep -q '^Start=False' "$ini" || fail "Start not False"

# --- offscreen -----------------------------------------------------------------------------
QT_QPA_PLATFORM=offscreen "$program" &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the program did not keep running offscreen"
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "OK"
