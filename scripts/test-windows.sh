#!/usr/bin/env bash
# Cross-builds torvex.exe and everything below it for 64-bit Windows (MinGW-w64, static), runs the
# unit tests and the window's tests under Wine, checks that the Windows torvex-cli gives the same
# files and listings as the Linux one on the real test data, uses torvex.exe with the mouse and
# the keyboard as the Linux window's test does, to the same file, and checks that a drag leaves no
# trace on its window.
#
#   scripts/test-windows.sh [LINUX_BUILD_DIR]    (default build-dist; its torvex-cli is built if needed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${TORVEX_JOBS:-$(nproc)}
[ "$jobs" -le 4 ] || jobs=4
linux_build=$(realpath -m "${1:-build-dist}")
win_build="$root/build-windows"
testdata="$root/tests/data"

fail() { echo "test-windows: FAIL: $*" >&2; exit 1; }

echo "== Windows build (MinGW-w64)"
cmake -C cmake/windows-cli.cmake -S . -B "$win_build" -DTORVEX_WERROR=ON >/dev/null
cmake --build "$win_build" -j"$jobs"
win_cli="$win_build/src/cli/torvex-cli.exe"
win_window="$win_build/src/win32/torvex.exe"
for program in "$win_cli" "$win_window"; do
  [ -f "$program" ] || fail "the build made no $program"
  # Linked statically: nothing beyond the DLLs every Windows has.
  extra_dlls=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' |
    grep -viE '^(kernel32|msvcrt|advapi32|shell32|user32|gdi32|comctl32|comdlg32|ole32|ws2_32|bcrypt|ucrtbase|api-ms-win-.*)\.dll$' || true)
  [ -z "$extra_dlls" ] || fail "$(basename "$program") needs DLLs that Windows lacks: $extra_dlls"
done

# Wine without a display, in a prefix of its own inside the build folder.
export WINEPREFIX="$win_build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine names files on the Unix side in the locale's character set: without a UTF-8 locale (a fresh
# machine may have none set) a Windows file name with "ü" in it cannot be made at all.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
wine=$(sed -n 's/^TORVEX_WINE:FILEPATH=//p' "$win_build/CMakeCache.txt")
[ -x "$wine" ] || fail "Wine not found (Debian packages wine, wine64)"
# Make or update the prefix and start its services once, before the tests start in parallel.
"$wine" wineboot >/dev/null 2>&1 || fail "wineboot could not set up $WINEPREFIX"
# The window's tests make real windows without a screen: Wine's display-less driver.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 ||
  fail "could not choose Wine's display-less driver in $WINEPREFIX"
# Until the prefix's server has ended (and saved its registry) a new program still finds the driver
# of before. It is ended here: one left behind by a run that was stopped would never end by itself.
wineserver="$(dirname "$wine")/wineserver"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
# One Wine server for all the tests, ended with this script: a test program started just as the
# server ends (when the programs before it have all gone) is sometimes never run.
"$wineserver" -p
trap '"$wineserver" -k' EXIT
# The first window made in the prefix starts Wine's desktop process, which would hold on to the
# output of the test that made it (and ctest would wait for it): the first window is made here.
"$wine" "$win_build/tests/win32/win32_tests.exe" --gtest_filter='Win32WindowLayout.*Caption' >/dev/null 2>&1 ||
  fail "the window's tests do not run under Wine"

[ -f "$linux_build/CMakeCache.txt" ] || cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$linux_build" --target torvex-cli torvex -j"$jobs" >/dev/null
linux_cli="$linux_build/src/cli/torvex-cli"
linux_window="$linux_build/src/qt/torvex"
[ -x "$linux_cli" ] || fail "no Linux torvex-cli in $linux_build"
[ -x "$linux_window" ] || fail "no Linux window in $linux_build (configured without TORVEX_WITH_QT?)"
work=$(mktemp -d)
# The window's tests below, when still running, end by themselves and leave nothing behind.
trap '"$wineserver" -k; wait; rm -rf "$work"' EXIT

# The same steps with the mouse and the keyboard on a private X server: torvex.exe under Wine (in a
# prefix of its own, with Wine's X11 driver), then the Linux window; both must write the same file.
gui() {
  local test=$1 out=$2; shift 2
  mkdir -p "$out"
  python3 -B "tests/gui/$test.py" --cli "$linux_cli" --testdata "$testdata/oblivion" --out "$out" "$@" ||
    fail "the window test $test failed; see $out"
}
window_tests() {
  gui merge_by_mouse "$win_build/tests/gui" --torvex "$win_window" --wine "$wine" --wine-prefix "$win_build/wine-x11"
  # A drag seen on the same kind of screen: the dragged rows must look as rows selected by a click.
  python3 -B tests/gui/drag_leaves_no_trace.py --torvex "$win_window" --wine "$wine" --wine-prefix "$win_build/wine-x11" \
    --cli "$linux_cli" --testdata "$testdata/oblivion" --out "$win_build/tests/gui" ||
    fail "a drag left traces on torvex.exe's window; see $win_build/tests/gui"
  # In the build folder, not the temporary one: a failure's screenshot and log must outlive the run.
  gui merge_by_mouse "$win_build/tests/gui/linux-window" --torvex "$linux_window"
  cmp "$win_build/tests/gui/linux-window/gui-merged.esm" "$win_build/tests/gui/gui-merged.esm" ||
    fail "torvex.exe wrote another file than the Linux window for the same steps"
  # Many plugins at once: the multi-file Open, a file node's menu and the Insert key, the report
  # window; the file and map written must be the Linux torvex-cli's.
  gui many_files_by_mouse "$win_build/tests/gui/many-files" --torvex "$win_window" --wine "$wine" \
    --wine-prefix "$win_build/wine-x11"
}
# They spend most of their time waiting for the window, on a screen, in a Wine prefix and with a
# Wine server of their own: they run beside the unit tests and the comparisons below.
window_tests >"$work/window-tests.log" 2>&1 &
window_tests_pid=$!

echo "== Unit tests under Wine"
# A test that needs tools a Windows machine lacks carries the label posix.
(cd "$win_build" && ctest --output-on-failure -j"$jobs" -LE '^posix$')

echo "== torvex-cli on Windows against torvex-cli on Linux"
# Both programs run in one folder and are given the same relative input paths, so that the paths
# they print are the same. A copy of a plugin under a name with non-ASCII characters checks that
# paths reach the file system unchanged on Windows too.
mkdir -p "$work/in"
ln -s "$testdata" "$work/in/data"
cp "$testdata/oblivion/OOArena.esp" "$work/in/Ärger über Größe – Ω.esp"

# compare NAME STATUS ARGS...: runs torvex-cli ARGS... on Linux and on Windows; both must end
# with exit status STATUS (with "same": Windows with Linux's status) and print the same listing,
# byte for byte. @OUT@ in an argument is each side's output folder, which must then hold the same
# files, byte for byte.
compare() {
  local name=$1 expected=$2; shift 2
  local side rc arg
  for side in linux windows; do
    local out="$work/$side/out" args=() program=("$linux_cli")
    [ "$side" = linux ] || program=("$wine" "$win_cli")
    mkdir -p "$out"
    for arg in "$@"; do args+=("${arg//@OUT@/$out}"); done
    rc=0
    (cd "$work/in" && "${program[@]}" "${args[@]}") >"$work/$side/stdout" 2>"$work/$side/stderr" || rc=$?
    [ "$expected" != same ] || expected=$rc
    [ "$rc" = "$expected" ] ||
      fail "$name: exit status $rc on $side, not $expected: $(tail -n 3 "$work/$side/stderr" "$work/$side/stdout")"
  done
  diff "$work/linux/stdout" "$work/windows/stdout" >"$work/diff" ||
    fail "$name: the listings differ:"$'\n'"$(head -n 10 "$work/diff")"
  diff -r "$work/linux/out" "$work/windows/out" >"$work/diff" ||
    fail "$name: the written files differ: $(cat "$work/diff")"
}

for file in "$work"/in/data/oblivion/* "$work"/in/data/foreign/* "$work/in/Ärger über Größe – Ω.esp"; do
  compare "tree $(basename "$file")" 0 tree --json "${file#"$work/in/"}"
  compare "check $(basename "$file")" same check --json "${file#"$work/in/"}"
done

ob=data/oblivion
compare "merge of everything" 0 merge -o @OUT@/Merged.esp "$ob/OOArena.esp" "$ob/OblivionOnline.esp" \
  "$ob/OOStartingMod.esp" "$ob/WaterDragonScaleEdit.esp"
compare "merge of chosen groups into a master" 0 merge --master -o @OUT@/Chosen --drop 1:NPC_ \
  --drop 2:SCPT-Group --drop 1:CELL "$ob/OOStartingMod.esp" "$ob/OOArena.esp"
# A non-ASCII output name, written twice: the second merge replaces the first file.
compare "merge under a non-ASCII name" 0 merge -o "@OUT@/Zusammengefügt – Ω.esp" "Ärger über Größe – Ω.esp" "$ob/Blank.esm"
compare "merge over an existing file" 0 merge -o "@OUT@/Zusammengefügt – Ω.esp" "$ob/OblivionOnline.esp"
compare "game-ready merge with its merge map" 0 merge --game-ready -o @OUT@/Ready.esp "$ob/OOArena.esp" \
  "$ob/OblivionOnline.esp" "$ob/WaterDragonScaleEdit.esp"
compare "check of files together" same check "$ob/OOArena.esp" "$ob/OOStartingMod.esp" "Ärger über Größe – Ω.esp"
compare "merge with a file that cannot be opened" 1 merge -o @OUT@/None.esp "$ob/Missing.esp"

echo "== torvex.exe used as a person uses it, against the Linux window"
window_tests_status=0
wait "$window_tests_pid" || window_tests_status=$?
cat "$work/window-tests.log"
[ "$window_tests_status" -eq 0 ] || exit "$window_tests_status"

echo "Windows build passed: the unit tests and the window's tests under Wine, every listing, check and merge"
echo "equal to the Linux one, torvex.exe used by mouse writing the Linux window's file, and drags leaving no trace"
