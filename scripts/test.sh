#!/usr/bin/env bash
# Installs what is missing (Debian), configures, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
install_missing
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_WERROR=ON
cmake --build "$build_dir" -j"$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
