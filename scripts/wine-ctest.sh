#!/usr/bin/env bash
# Runs the Windows lane's tests under Wine on a private Xvfb display and a throw-away Wine prefix.
# Usage: scripts/wine-ctest.sh <build-win folder> [extra ctest arguments]
set -euo pipefail
build=${1:?usage: wine-ctest.sh <build folder> [ctest args]}
shift
here=$(dirname "$0")
status=0
bash "$here/wine-session.sh" "$build" ctest --test-dir "$build" --output-on-failure --timeout 120 "$@" || status=$?
[ "$status" -eq 0 ] || python3 "$here/failed-test-output.py" "$build"
exit "$status"
