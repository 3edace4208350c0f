#!/usr/bin/env bash
# Installs what is missing (Debian), then builds and runs every test once more with
# AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of its own. Any
# finding fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
install_missing
build_dir=${BUILD_DIR:-build-asan}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_WERROR=ON \
      -DVANTOREL_SANITIZE=ON -DVANTOREL_BENCH=OFF
cmake --build "$build_dir" -j"$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
