#!/usr/bin/env bash
# Sets everything up, builds the program in Release and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"${TORVEX_JOBS:-$(nproc)}" --target torvex
exec build/src/qt/torvex "$@"
