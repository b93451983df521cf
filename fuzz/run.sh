#!/usr/bin/env bash
# fuzz/run.sh BUILD_DIR [SECONDS]: runs every fuzz target built in BUILD_DIR/fuzz, on a corpus
# seeded from the test data in tests/data, for SECONDS (default 90) in all. Fails on any crash.
# Targets run side by side, as many at once as there are cores (TORVEX_JOBS caps it), and share
# the time: each gets its part of SECONDS times the cores, so the stage lasts SECONDS whatever the
# number of targets.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}
budget=${2:-90}
jobs=${TORVEX_JOBS:-$(nproc)}
shopt -s nullglob
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# fuzz_one TARGET: fuzzes one target in a corpus folder of its own; its log is kept beside it.
fuzz_one() {
  local target=$1 name work seeds
  name=$(basename "$target")
  work=$scratch/$name
  mkdir "$work"
  cp tests/data/oblivion/* tests/data/foreign/* "$work"/
  seeds=fuzz/${name#fuzz_}/corpus
  [ -d "$seeds" ] && cp "$seeds"/* "$work"/ 2>/dev/null || true
  ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$each" -max_len=65536 -timeout=10 \
    -print_final_stats=0 "$work" 2>"$work.log"
}

targets=()
for target in "$build"/fuzz/*/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets in $build/fuzz" >&2; exit 1; }
side_by_side=$(( jobs < ${#targets[@]} ? jobs : ${#targets[@]} ))
each=$(( budget * side_by_side / ${#targets[@]} ))
[ "$each" -ge 1 ] || each=1
pids=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  echo "fuzz: $(basename "$target") for ${each}s"
  fuzz_one "$target" & pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  name=$(basename "${targets[$i]}")
  if wait "${pids[$i]}"; then
    echo "fuzz: $name: $(tail -n 1 "$scratch/$name.log")"
  else
    echo "fuzz: $name found a crash:"
    tail -n 60 "$scratch/$name.log"
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz: ${#targets[@]} targets ran without a crash"
