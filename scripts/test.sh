#!/usr/bin/env bash
# Sets everything up and runs every test: the Release build with warnings as errors (the window's
# tests among them, offscreen and on a real X server), the Debian package installed and used, the
# command line and unit tests built for Windows and run under Wine, the tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${TORVEX_JOBS:-$(nproc)}
# Each stage says when it starts, so a slow run shows where its time went.
stage() { echo "== $1 (at ${SECONDS} s)"; }

stage "Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTORVEX_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

stage "Debian package"
scripts/test-package.sh build

stage "Windows build under Wine"
scripts/test-windows.sh build

stage "Sanitizer build and tests"
# Linked with lld: the GNU linker spent a minute on the programs' debug information.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  -DTORVEX_SANITIZE=ON -DTORVEX_FUZZ=ON -DTORVEX_BENCH=OFF -DTORVEX_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1 \
  ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs")

if [ -x fuzz/run.sh ]; then
  stage "Fuzzing"
  fuzz/run.sh build-sanitize
fi
echo "== All stages passed in ${SECONDS} s"
