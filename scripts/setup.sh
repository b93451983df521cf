#!/usr/bin/env bash
# Installs what Torvex needs to build, run and test on Debian 12. Idempotent, and quiet when
# everything is already there. Run as root (or with sudo available).
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev zlib1g-dev
  clang libclang-rt-14-dev lld
  xvfb xauth xdotool imagemagick fonts-dejavu-core fonts-liberation
  dpkg-dev file help2man zip g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
