#!/usr/bin/env bash
# Runs one command on a private Xvfb display, for the native tests that need a display (OpenGL
# through Mesa's llvmpipe). The server is found by -displayfd, so it never collides with another
# one, and stopped by its own PID when the command ends.
# Usage: scripts/xvfb-run.sh <command> [arguments...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: xvfb-run.sh <command> [arguments...]" >&2; exit 2; }

dispfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dispfile" >/dev/null 2>&1 &
XVFB_PID=$!
cleanup() {
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  rm -f "$dispfile"
}
trap cleanup EXIT
for _ in $(seq 200); do [ -s "$dispfile" ] && break; sleep 0.05; done
[ -s "$dispfile" ] || { echo "xvfb-run: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$dispfile")"
export LIBGL_ALWAYS_SOFTWARE=1  # llvmpipe: the same renderer on every machine
status=0
"$@" || status=$?
exit "$status"
