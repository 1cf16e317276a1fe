#!/usr/bin/env bash
# Runs every built fuzz target for a few seconds on a corpus of its seeds (fuzz/seeds/<target>/,
# where there are any); any crash or leak fails.
set -euo pipefail
build=${1:?usage: fuzz-smoke.sh <build folder> [seconds]}
seconds=${2:-15}
dicts="$(cd "$(dirname "$0")/../fuzz" && pwd)"
shopt -s nullglob
found=0
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  found=1
  corpus=$(mktemp -d)
  name=$(basename "$target")
  if [ -d "$dicts/seeds/$name" ]; then cp "$dicts/seeds/$name"/* "$corpus"/; fi
  # The token dictionary of the format a target reads, where there is one.
  case $name in
    decode_frame_fuzz) dict=(-dict="$dicts/decode_frame.dict") ;;
    identity_file_fuzz | trust_store_file_fuzz | desktop_records_fuzz) dict=(-dict="$dicts/state_json.dict") ;;
    *) dict=() ;;
  esac
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=0 "${dict[@]}" "$corpus" >"$corpus.log" 2>&1 || {
    tail -40 "$corpus.log"; rm -rf "$corpus" "$corpus.log"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
done
[ "$found" = 1 ] || echo "fuzz: no targets built"
