#!/usr/bin/env bash
# End to end under the X server that xvfb-run provides, with port 1 on the simulated
# board and settings, registry hive and runtime folder in the home of its own that
# tests/support/isolated-home.sh runs it in:
#  1. the program itself, started with an example file on its command line, shows the
#     file's title in its caption;
#  2. the test program drives the window on the same services: Go pressed, the chip's
#     bytes in the result boxes.
#   e2e_test.sh VANTOREL E2E_PROGRAM EXAMPLES_DIR
set -euo pipefail
program=$1
e2e=$2
examples=$3
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT
export VANTOREL_PORT1=testboard QT_QPA_PLATFORM=xcb

fail() { echo "FAIL: $*" >&2; exit 1; }

# --- 1: the program with an example on its command line ------------------------------------
if command -v xwininfo >/dev/null; then
    "$program" "$examples/eeprom-read.scm" &
    pid=$!
    caption="I2C/Microwire Vantorel V 3. 0. 0 : eeprom-read.scm"
    found=no
    for _ in $(seq 1 100); do
        if xwininfo -root -tree 2>/dev/null | grep -qF "\"$caption\""; then
            found=yes
            break
        fi
        kill -0 "$pid" 2>/dev/null || fail "the program ended early"
        sleep 0.1
    done
    [ "$found" = yes ] || fail "no window captioned '$caption'"
    echo "program: $caption"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
else
    echo "xwininfo not installed: the program's own start is not checked"
fi

# --- 2: the window driven on the program's services ------------------------------------------
"$e2e"
[ -f "$XDG_CONFIG_HOME/Korvane/Korvane.ini" ] || fail "no settings written"
echo "OK"
