#!/usr/bin/env bash
# The program's main window on a display of its own (run through scripts/xvfb-run.sh).
# Usage: velnor_window.sh <velnor> <x11_close_window> <png_probe> <version> window|screenshot|no-display
# window:     the window appears under its title, and a close request ends the program with 0;
# screenshot: --screenshot writes a PNG of the window's size whose corner is the panel colour;
# no-display: without a display the program says why and ends with 1.
set -u
velnor=$1 closer=$2 probe=$3 version=$4 mode=$5
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export BRINDLEPOT_CONFIG_DIR="$work/config"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && sed 's/^/  velnor: /' "$work/err"; exit 1; }

case "$mode" in
  window)
    "$velnor" 2>"$work/err" &
    pid=$!
    id=$(timeout 60 xdotool search --sync --name "^Velnor ${version//./\\.}\$" | head -n 1) ||
      fail "no window titled \"Velnor $version\""
    [ -n "$id" ] || fail "no window titled \"Velnor $version\""
    echo "window $id: $(xdotool getwindowname "$id")"
    "$closer" "$id" || fail "the close request could not be sent"
    status=
    for _ in $(seq 600); do
      if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; break; fi
      sleep 0.1
    done
    pid=
    [ -n "$status" ] || fail "the program did not end after the close request"
    [ "$status" -eq 0 ] || fail "exit status $status after the close request"
    grep -q "velnor stopped" "$work/err" || fail "no \"velnor stopped\" in its log"
    [ -d "$work/config" ] || fail "the configuration folder was not made"
    echo "closed with status 0"
    ;;
  screenshot)
    timeout 120 "$velnor" --screenshot "$work/shot.png" --frames 3 2>"$work/err" || fail "exit status $?"
    got=$("$probe" "$work/shot.png") || fail "no PNG written"
    echo "screenshot: $got"
    [ "$got" = "820 720 8 14 25 255" ] || fail "expected 820 720 8 14 25 255, got $got"
    ;;
  no-display)
    env -u DISPLAY -u WAYLAND_DISPLAY "$velnor" 2>"$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "exit status $status without a display"
    grep -q "could not start the window system" "$work/err" || fail "no message about the window system"
    echo "exit 1: $(grep "could not start the window system" "$work/err")"
    ;;
  *)
    echo "unknown mode $mode"; exit 2 ;;
esac
