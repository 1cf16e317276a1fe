#!/usr/bin/env bash
# install-deps.sh per lane, run against a fake apt: the native lane asks for no package of the
# Windows lane (Wine, mingw-w64, the tools that cross-build its libraries) and builds no mingw-w64
# libraries; the Windows lane and the default (all) ask for both and build them.
# Usage: install_deps_lanes_test.sh <scripts folder>
set -euo pipefail
scripts=${1:?usage: install_deps_lanes_test.sh <scripts folder>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the script beside a stand-in for the libraries' build, which notes that it ran.
mkdir -p "$work/scripts" "$work/bin"
cp "$scripts/install-deps.sh" "$work/scripts/"
cat >"$work/scripts/build-mingw-deps.sh" <<'STUB'
touch "$FAKE_LOG.mingw"; echo /fake/prefix
STUB
# Nothing installed yet; apt-get notes what it is asked to install.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\n[ "$1" = update ] || echo "$@" >>"$FAKE_LOG"\n' >"$work/bin/apt-get"
chmod +x "$work/bin/"*

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
windows_only='^(wine|wine64|g\+\+-mingw-w64-x86-64-posix|libz-mingw-w64-dev|xdotool|xcompmgr|autoconf|automake|autopoint)$'

# lane (default: none given) | asks for a Windows package | builds the mingw-w64 libraries
cases=("native no no" "windows yes yes" "all yes yes" "default yes yes")
for case in "${cases[@]}"; do
  read -r lane want_windows want_mingw <<<"$case"
  args=()
  [ "$lane" = default ] || args=("$lane")
  export FAKE_LOG="$work/apt-$lane.log"
  out=$(PATH="$work/bin:$PATH" bash "$work/scripts/install-deps.sh" "${args[@]}" 2>&1) ||
    { fail "install-deps.sh $lane failed: $out"; continue; }
  asked=$(tr ' ' '\n' <"$FAKE_LOG" | grep -v '^-' || true)
  got_windows=no; grep -Eq "$windows_only" <<<"$asked" && got_windows=yes
  got_mingw=no; [ -e "$FAKE_LOG.mingw" ] && got_mingw=yes
  [ "$got_windows" = "$want_windows" ] ||
    fail "lane '$lane': Windows packages asked for: $got_windows, expected $want_windows ($(grep -E "$windows_only" <<<"$asked" | tr '\n' ' '))"
  [ "$got_mingw" = "$want_mingw" ] || fail "lane '$lane': mingw-w64 libraries built: $got_mingw, expected $want_mingw"
  grep -qx cmake <<<"$asked" || fail "lane '$lane': cmake not asked for"
done

# --list prints what the lane would install and installs nothing.
export FAKE_LOG="$work/apt-list.log"
listed=$(PATH="$work/bin:$PATH" bash "$work/scripts/install-deps.sh" --list native)
grep -Eq "$windows_only" <<<"$listed" && fail "--list native names a Windows package"
grep -qx libimgui-dev <<<"$listed" || fail "--list native lacks libimgui-dev"
[ ! -e "$FAKE_LOG" ] && [ ! -e "$FAKE_LOG.mingw" ] || fail "--list installed something"
PATH="$work/bin:$PATH" bash "$work/scripts/install-deps.sh" macos >/dev/null 2>&1 && fail "an unknown lane was accepted"

[ "$failures" -eq 0 ] && echo "install-deps lanes: all cases passed"
exit $((failures > 0))
