#!/usr/bin/env bash
# Configures and builds one lane: native (default), asan, windows-wine or fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-native}
jobs=${VELNOR_JOBS:-$(nproc)}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
