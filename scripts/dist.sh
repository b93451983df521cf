#!/usr/bin/env bash
# Builds the release files into dist/: the Debian package (torvex and torvex-cli) and a zip of the
# Windows programs torvex.exe and torvex-cli.exe, which are linked statically and need no DLLs
# beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${TORVEX_JOBS:-$(nproc)}
[ "$jobs" -le 4 ] || jobs=4
mkdir -p dist

echo "== Debian package"
cmake -S . -B build-dist -DCMAKE_BUILD_TYPE=Release -DTORVEX_WITH_QT=ON -DTORVEX_WITH_CLI=ON \
  -DBUILD_TESTING=OFF -DTORVEX_BENCH=OFF -DTORVEX_FUZZ=OFF >/dev/null
cmake --build build-dist -j"$jobs"
rm -f build-dist/packages/*.deb
(cd build-dist && cpack -G DEB >/dev/null)
cp build-dist/packages/torvex_*.deb dist/

echo "== Windows torvex.exe and torvex-cli.exe"
cmake -C cmake/windows-cli.cmake -S . -B build-windows >/dev/null
cmake --build build-windows --target torvex torvex-cli -j"$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
name="torvex-$version-windows-x86_64"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
x86_64-w64-mingw32-strip -o "$stage/$name/torvex.exe" build-windows/src/win32/torvex.exe
x86_64-w64-mingw32-strip -o "$stage/$name/torvex-cli.exe" build-windows/src/cli/torvex-cli.exe
sed 's/$/\r/' LICENSE >"$stage/$name/LICENSE.txt"
rm -f "dist/$name.zip" dist/torvex-cli-*-windows-x86_64.zip
(cd "$stage" && zip -qr "$OLDPWD/dist/$name.zip" "$name")

echo "dist:"
ls -l dist
