#!/usr/bin/env bash
# Installs what is missing (Debian), builds the program and starts it with serial port 1
# on the simulated test board. Arguments go to the program: a Serial Command File to load,
# given relative to the folder the script is started from or as a full path.
set -euo pipefail
start_dir=$PWD
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to open the window on; start it from a desktop session" >&2
  echo "        (or under xvfb-run, or with QT_QPA_PLATFORM=offscreen)" >&2
  exit 1
fi
. scripts/deps.sh
install_missing
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j"$(nproc)" --target vantorel
args=()
for a in "$@"; do
  case $a in
    /* | -*) args+=("$a") ;;
    *) args+=("$start_dir/$a") ;;
  esac
done
VANTOREL_PORT1=${VANTOREL_PORT1:-testboard} exec "$build_dir/vantorel" ${args[@]+"${args[@]}"}
