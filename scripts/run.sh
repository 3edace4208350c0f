#!/usr/bin/env bash
# Installs what is missing (Debian), builds the program and starts it with serial port 1
# on the simulated test board.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
install_missing
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j"$(nproc)" --target vantorel
VANTOREL_PORT1=${VANTOREL_PORT1:-testboard} exec "$build_dir/vantorel" "$@"
