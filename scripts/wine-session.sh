#!/usr/bin/env bash
# Runs one command beside Wine on a private Xvfb display with a compositor and a fresh, booted
# Wine prefix whose desktop is kept alive; everything is taken down when the command ends, whose
# exit status this script returns. DISPLAY and WINEPREFIX name them for the command.
# Usage: scripts/wine-session.sh <build-win folder> <command> [arguments...]
set -euo pipefail
build=${1:?usage: wine-session.sh <build folder> <command> [arguments...]}
shift
[ $# -ge 1 ] || { echo "usage: wine-session.sh <build folder> <command> [arguments...]" >&2; exit 2; }

dispfile=$(mktemp)
# -displayfd picks a free display: fixed numbers can collide with another Xvfb.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dispfile" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 200); do [ -s "$dispfile" ] && break; sleep 0.05; done
[ -s "$dispfile" ] || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$dispfile")"
xcompmgr >/dev/null 2>&1 &   # alpha blending of layered windows needs a compositor
XCOMP_PID=$!

WINEPREFIX=$(mktemp -d /tmp/wineprefix.XXXXXX)
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono/Gecko installers
KEEP_PID=
cleanup() {
  [ -n "$KEEP_PID" ] && kill "$KEEP_PID" 2>/dev/null
  wineserver -k 2>/dev/null || true
  kill "$XCOMP_PID" "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$dispfile"
}
trap cleanup EXIT

wineserver -p   # persistent server, started before wineboot (a running one makes -p a no-op)
wineboot -i >/dev/null 2>&1
# A crash must end the process, not wait for a debugger dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# The command starts only once the keeper's window, and so Wine's desktop, exists.
ready="$WINEPREFIX/keeper-ready"
wine "$build/wine-keeper.exe" "Z:$ready" >/dev/null 2>&1 &
KEEP_PID=$!
for _ in $(seq 600); do [ -e "$ready" ] && break; sleep 0.05; done
[ -e "$ready" ] || { echo "wine-session: the desktop keeper did not start" >&2; exit 1; }

status=0
"$@" || status=$?
exit "$status"
