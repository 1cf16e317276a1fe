#!/usr/bin/env bash
# Runs every built fuzz target for a few seconds on an empty corpus; any crash or leak fails.
set -euo pipefail
build=${1:?usage: fuzz-smoke.sh <build folder> [seconds]}
seconds=${2:-15}
shopt -s nullglob
found=0
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  found=1
  corpus=$(mktemp -d)
  echo "fuzz: $(basename "$target") for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1 || {
    tail -40 "$corpus.log"; rm -rf "$corpus" "$corpus.log"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
done
[ "$found" = 1 ] || echo "fuzz: no targets built"
