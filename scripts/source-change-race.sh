#!/usr/bin/env bash
# Changes a large master on disk while torvex-cli opens and merges it with five plugins, a number of
# times for each kind of merge and change, and counts what came of each try: the file a merge of
# the sources as they were writes, the file a merge of them after the change writes (the change came
# before the master was opened), the changed-source refusal with nothing written (by the merge, or by
# "Open File" when the change came while the master loaded), or anything else (a process ended by a
# signal, another outcome, a file that differs), which is shown.
#
#   scripts/source-change-race.sh CLI GENERATE_MASTER [TRIES] [MEGABYTES]
#
# CLI is torvex-cli, GENERATE_MASTER the benchmark's master generator (build/bench/plugin/
# generate_master); the master is MEGABYTES large (60), cut to 1 MB or rewritten in place for 8 MB
# at a moment drawn between the start of the merge and a little after a merge takes.
set -euo pipefail
cli=$(realpath "$1")
generate=$(realpath "$2")
tries=${3:-20}
megabytes=${4:-60}
data=$(realpath "$(dirname "$0")/../tests/data/oblivion")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$generate" pristine.esm "$megabytes" >/dev/null
plugins=()
for name in OOArena.esp OOStartingMod.esp OblivionOnline.esp WaterDragonScaleEdit.esp "Blank - Master Dependent.esm"; do
  cp "$data/$name" .
  plugins+=("$name")
done

head -c 8M /dev/urandom >noise
cut_short() { truncate -s 1M Oblivion.esm; }
rewrite() { dd if=noise of=Oblivion.esm bs=1M seek=16 conv=notrunc status=none; }
# The outcome of one merge: its exit status, its last line, and the file it wrote.
merge() {  # merge OUT
  local rc=0
  "$cli" merge "${options[@]}" -o "$1" Oblivion.esm "${plugins[@]}" >"$1.stdout" 2>"$1.stderr" || rc=$?
  echo "$rc $(tail -n 1 "$1.stdout")" >"$1.outcome"
}
same() {  # same A B: equal outcomes and written files
  cmp -s "$1.outcome" "$2.outcome" && { [ ! -e "$1.esp" ] && [ ! -e "$2.esp" ] || cmp -s "$1.esp" "$2.esp"; }
}

for kind in described game-ready; do
  options=()
  [ "$kind" = game-ready ] && options=(--game-ready --no-map)
  cp pristine.esm Oblivion.esm
  start=$(date +%s%N)
  merge as-opened
  took=$((($(date +%s%N) - start) / 1000))  # microseconds, the load included
  for change in cut_short rewrite; do
    rm -f Oblivion.esm && cp pristine.esm Oblivion.esm && $change
    rm -f changed-first.esp && merge changed-first
    kept=0 first=0 refused=0 unopened=0 other=0
    for ((i = 0; i < tries; i++)); do
      rm -f Oblivion.esm out.esp
      cp pristine.esm Oblivion.esm
      merge out &
      pid=$!
      sleep "$(awk -v r="$RANDOM" -v t="$took" 'BEGIN { printf "%.6f", r / 32767 * t * 1.2 / 1e6 }')"
      $change
      wait "$pid"
      if same out as-opened; then
        kept=$((kept + 1))
      elif same out changed-first; then
        first=$((first + 1))
      elif grep -q "^1 status: Merge failed: Oblivion.esm changed on disk since it was opened; open it again$" out.outcome &&
        [ ! -e out.esp ]; then
        refused=$((refused + 1))
      elif grep -q "^1 status: Cannot open Oblivion.esm: changed on disk while it was read$" out.outcome &&
        [ ! -e out.esp ]; then
        unopened=$((unopened + 1))
      else
        other=$((other + 1))
        echo "  $kind $change try $i: exit and last line: $(cat out.outcome); $(tail -n 1 out.stderr)"
      fi
    done
    echo "$kind merge, master $change ($tries tries; load and merge take $((took / 1000)) ms):" \
      "$kept wrote the sources as they were, $first the master as changed before it was opened," \
      "$refused refused by the merge and $unopened not opened, with nothing written, $other otherwise"
  done
done
