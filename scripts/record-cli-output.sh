#!/usr/bin/env bash
# Records what torvex-cli prints (tree, merge, merge --game-ready, check; text and --json) over every
# test file in tests/data, and the bytes of every merged file and merge map it writes, into one
# folder. Two recordings made by two builds compare with `diff -r`: a change that must keep the
# command line's behaviour leaves them equal.
#
#   scripts/record-cli-output.sh build/src/cli/torvex-cli OUT_FOLDER [TESTDATA]
set -euo pipefail
cli=$(realpath "$1")
out=$(realpath -m "$2")
data=$(realpath "${3:-$(dirname "$0")/../tests/data}")
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Paths are given relative to the data folder, so that the output does not depend on where it is.
cd "$data"
mapfile -t files < <(find . -type f \( -name '*.esp' -o -name '*.esm' \) | LC_ALL=C sort)

n=0
run() {  # run NAME ARGS...: stdout, stderr and exit status of one call
    local name=$1
    shift
    n=$((n + 1))
    local rc=0
    "$cli" "$@" >"$out/$name.out" 2>"$out/$name.err" || rc=$?
    echo "$rc" >"$out/$name.rc"
}
merged() {  # merged NAME FILE: the written file's bytes and its merge map's, then removes them
    if [ -f "$2" ]; then cp "$2" "$out/$1.written" && rm -f "$2"; fi
    if [ -f "$2.merge.json" ]; then cp "$2.merge.json" "$out/$1.map" && rm -f "$2.merge.json"; fi
}

for json in "" "--json"; do
    tag=${json:+json-}
    for f in "${files[@]}"; do
        base=$(echo "$f" | tr '/ ' '__')
        run "${tag}tree$base" tree $json "$f"
        run "${tag}check$base" check $json "$f"
        run "${tag}merge-all$base" merge $json -o "$work/all.esp" "$f"
        merged "${tag}merge-all$base" "$work/all.esp"
        run "${tag}merge-master$base" merge $json --master -o "$work/all" "$f"
        merged "${tag}merge-master$base" "$work/all.esm"
    done
    run "${tag}tree-every-file" tree $json "${files[@]}"
    run "${tag}check-every-file" check $json "${files[@]}"
    oblivion=()
    for f in "${files[@]}"; do [[ $f == ./oblivion/* ]] && oblivion+=("$f"); done
    run "${tag}check-oblivion-files" check $json "${oblivion[@]}"
    run "${tag}merge-oblivion-files" merge $json -o "$work/every.esp" "${oblivion[@]}"
    merged "${tag}merge-oblivion-files" "$work/every.esp"
    run "${tag}merge-drops" merge $json -o "$work/drops.esp" --drop 1:GLOB --drop 2:GLOB --drop 2:PACK \
        ./oblivion/OOArena.esp ./oblivion/OblivionOnline.esp
    merged "${tag}merge-drops" "$work/drops.esp"
    run "${tag}merge-drops-master" merge $json --master -o "$work/drops.esm" --drop 2:WRLD --drop 1:SCPT \
        --drop 1:CELL-Group ./oblivion/OOStartingMod.esp ./oblivion/OOArena.esp
    merged "${tag}merge-drops-master" "$work/drops.esm"
    run "${tag}merge-drop-unknown" merge $json -o "$work/none.esp" --drop 1:NOPE ./oblivion/Blank.esp
    run "${tag}merge-damaged" merge $json -o "$work/damaged.esp" ./foreign/OblivionOnline-damaged.esp \
        ./oblivion/OOArena.esp
    merged "${tag}merge-damaged" "$work/damaged.esp"
    run "${tag}tree-missing" tree $json ./no-such-file.esp
    run "${tag}check-missing" check $json ./no-such-file.esp ./oblivion/Blank.esp
    for f in "${files[@]}"; do
        base=$(echo "$f" | tr '/ ' '__')
        run "${tag}merge-ready$base" merge $json --game-ready -o "$work/ready.esp" "$f"
        merged "${tag}merge-ready$base" "$work/ready.esp"
    done
    run "${tag}merge-ready-oblivion-files" merge $json --game-ready -o "$work/ready.esp" "${oblivion[@]}"
    merged "${tag}merge-ready-oblivion-files" "$work/ready.esp"
    run "${tag}merge-ready-drops" merge $json --game-ready --master -o "$work/ready.esm" --drop 1:GLOB --drop 2:GLOB \
        --drop 2:WRLD --drop 1:CELL ./oblivion/OOArena.esp ./oblivion/OOStartingMod.esp
    merged "${tag}merge-ready-drops" "$work/ready.esm"
    run "${tag}merge-ready-damaged" merge $json --game-ready -o "$work/ready.esp" ./foreign/OblivionOnline-damaged.esp \
        ./oblivion/OOArena.esp
    merged "${tag}merge-ready-damaged" "$work/ready.esp"
done
# Written paths inside the scratch folder differ from run to run; the folder is named WORK.
sed -i "s|$work|WORK|g" "$out"/*.out "$out"/*.err
echo "recorded $n runs into $out"
