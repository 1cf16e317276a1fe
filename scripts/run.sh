#!/usr/bin/env bash
# Sets up this machine for one lane, builds the program and starts it with the given arguments.
#   scripts/run.sh [arguments…]            the native program (the mock platform standing in for
#                                          Windows, a GLFW window), built in build/
#   scripts/run.sh --windows [arguments…]  velnor.exe, cross-built in build-win/, under Wine
# One line per stage with its time; each stage's output is kept in a log (see scripts/stages.sh).
# Later runs find everything in place and start the program in seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=stages.sh
source scripts/stages.sh
lane=native
if [ "${1:-}" = "--windows" ]; then lane=windows; shift; fi

if [ "$lane" = native ]; then
  logged "install packages (native)" bash scripts/install-deps.sh native
  logged "build velnor (native)" bash scripts/build.sh native velnor
  exec ./build/velnor "$@"
fi

logged "install packages (windows)" bash scripts/install-deps.sh windows
logged "build velnor.exe" bash scripts/build.sh windows-wine velnor wine-keeper
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono/Gecko installers
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display (DISPLAY is not set): velnor.exe runs on a private Xvfb display and a fresh Wine prefix"
  exec bash scripts/wine-session.sh build-win wine build-win/velnor.exe "$@"
fi
export WINEPREFIX=${WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/velnor/wine}
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  logged "prepare the Wine prefix" wineboot -i
fi
exec wine build-win/velnor.exe "$@"
