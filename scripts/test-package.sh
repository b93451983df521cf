#!/usr/bin/env bash
# Builds the Debian package from an existing build folder, checks what it holds, installs it
# (dpkg -i as root, otherwise unpacked with dpkg -x into a temporary folder), makes a small merge
# with the installed torvex-cli, and removes the package again.
#
#   scripts/test-package.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
testdata="$root/tests/data/oblivion"
[ -f "$build/CPackConfig.cmake" ] || { echo "test-package: $build is not a configured build folder" >&2; exit 2; }

fail() { echo "test-package: FAIL: $*" >&2; exit 1; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

work=$(mktemp -d)
installed=""
cleanup() {
  [ -z "$installed" ] || dpkg -r torvex >/dev/null || echo "test-package: could not remove the package" >&2
  rm -rf "$work"
}
trap cleanup EXIT

echo "== Debian package"
cmake --build "$build" -j"${TORVEX_JOBS:-$(nproc)}" >/dev/null
cpack -G DEB -B "$work/cpack" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/cpack/torvex_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no torvex_*.deb"
deb=${debs[0]}
echo "built $(basename "$deb")"

# What a user installs: both programs, the desktop entry with its icon, the licence, the man page.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expect=(/usr/bin/torvex-cli /usr/share/applications/torvex.desktop /usr/share/doc/torvex/copyright
        /usr/share/man/man1/torvex-cli.1.gz)
# The window is in the package when the build has it (TORVEX_WITH_QT, on by default).
with_window=""
[[ "$(cache TORVEX_WITH_QT)" =~ ^(ON|on|1|TRUE|true|YES|yes)$ ]] && with_window=yes
[ -z "$with_window" ] || expect+=(/usr/bin/torvex)
for path in "${expect[@]}"; do
  grep -qx "$path" <<<"$contents" || fail "package lacks $path"
done

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends ($depends) lacks $lib: shared library dependencies were not computed"
done
if [ -n "$with_window" ]; then
  [[ "$depends" == *libqt6widgets6* ]] || fail "Depends ($depends) lacks the Qt Widgets library of torvex"
fi

dpkg-deb -x "$deb" "$work/unpacked"
if [ -n "$with_window" ]; then
  desktop="$work/unpacked/usr/share/applications/torvex.desktop"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | head -n1)
  [ -n "$exec_name" ] || fail "torvex.desktop has no Exec line"
  [ -x "$work/unpacked/usr/bin/$(basename "$exec_name")" ] ||
    fail "torvex.desktop starts $exec_name, which the package does not install in /usr/bin"
  icon_name=$(sed -n 's/^Icon=//p' "$desktop" | head -n1)
  grep -q "^/usr/share/icons/hicolor/[^/]*/apps/$icon_name\.png$" <<<"$contents" ||
    fail "torvex.desktop names icon '$icon_name', which the package does not install"
fi
zcat "$work/unpacked/usr/share/man/man1/torvex-cli.1.gz" | grep -q '^\.TH TORVEX-CLI' || fail "the man page is not a man page"
grep -q 'Copyright (c) 2026 The Torvex developers' "$work/unpacked/usr/share/doc/torvex/copyright" ||
  fail "the copyright file lacks the licence"

# Install it as a user would; without root, run the unpacked files instead.
if [ "$(id -u)" -eq 0 ]; then
  if dpkg-query -W -f='${Status}' torvex 2>/dev/null | grep -q "install ok installed"; then
    echo "test-package: note: replacing the installed torvex package; it is removed afterwards"
  fi
  installed=yes  # also when dpkg -i stops halfway: whatever it left is removed
  dpkg -i "$deb" >/dev/null
  prefix=/usr
else
  echo "test-package: not root, running the package's files from a temporary folder"
  prefix="$work/unpacked/usr"
fi
cli="$prefix/bin/torvex-cli"

# Every library the package's programs need is there (the dependencies were right).
for program in $(grep '^/usr/bin/.' <<<"$contents"); do
  missing=$(ldd "$prefix/${program#/usr/}" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$program: $missing"
done

version=$(dpkg-deb -f "$deb" Version)
out=$("$cli" --version) || fail "torvex-cli --version failed"
[[ "$out" == *"$version"* ]] || fail "torvex-cli --version printed '$out', not the package's version $version"

merged="$work/Merged.esp"
"$cli" merge -o "$merged" "$testdata/OOArena.esp" "$testdata/WaterDragonScaleEdit.esp" >"$work/merge.txt" ||
  fail "installed torvex-cli merge failed: $(tail -n1 "$work/merge.txt")"
[ -f "$merged" ] || fail "the merge wrote no $merged"
[ "$(head -c4 "$merged")" = "TES4" ] || fail "$merged does not start with TES4"

if [ -n "$installed" ]; then
  dpkg -r torvex >/dev/null
  installed=""
  [ ! -e /usr/bin/torvex-cli ] || fail "/usr/bin/torvex-cli is still there after dpkg -r"
fi
echo "package test passed: $(basename "$deb"), installed, merged $(stat -c %s "$merged") bytes, removed"
