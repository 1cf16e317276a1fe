#!/usr/bin/env bash
# Configures and builds one lane: native (default), asan, windows-wine or fuzz; all its targets,
# or only those named after the lane (scripts/run.sh builds the program alone).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-native}
shift || true
jobs=${VELNOR_JOBS:-$(nproc)}
cmake --preset "$preset" >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
