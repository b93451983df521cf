#!/usr/bin/env bash
# Runs the README's test command on a fresh, minimal Debian 12 made with debootstrap, to show that
# the project's own files install everything it needs. Takes a while (a base system, then every
# package); run as root. Only a clone of HEAD is copied into the new system: the tests read nothing else.
#
#   scripts/check-fresh-machine.sh [FOLDER]    (default: a new temporary folder, removed afterwards)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "check-fresh-machine: run as root" >&2; exit 2; }
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null

keep=${1:+yes}  # a folder given by name is kept for a look afterwards
target=${1:-$(mktemp -d)}
system="$target/root"
mkdir -p "$target"
cleanup() {
  umount -R "$system/dev" "$system/sys" 2>/dev/null || true
  umount "$system/proc" 2>/dev/null || true
  [ -n "$keep" ] || rm -rf "$target"
}
trap cleanup EXIT

echo "== A fresh Debian 12 in $system"
debootstrap --variant=minbase bookworm "$system" http://deb.debian.org/debian >"$target/debootstrap.log"
cp /etc/resolv.conf "$system/etc/resolv.conf"
mount -t proc proc "$system/proc"
mount --rbind /sys "$system/sys"
mount --rbind /dev "$system/dev"
mkdir -p "$system/work"
git clone -q "$root" "$system/work/main"

echo "== The README's test command, with no locale and nothing installed by hand"
chroot "$system" /usr/bin/env -i HOME=/root TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c 'cd /work/main && scripts/test.sh' </dev/null
echo "check-fresh-machine: the test command passed on a fresh Debian 12"
