#!/usr/bin/env bash
# Installs the Debian packages a build lane needs, and for the Windows lane its cross-built
# libraries. Safe to run again: apt skips what is present, the libraries' prefix is cached.
#
#   scripts/install-deps.sh [native|windows|all]   # default all: both lanes, as CI and test.sh need
#   scripts/install-deps.sh --list [lane]          # print the lane's packages, install nothing
set -euo pipefail
here=$(dirname "$0")

list_only=0
if [ "${1:-}" = "--list" ]; then list_only=1; shift; fi
lane=${1:-all}

# Both lanes: the host toolchain (the Windows lane builds its artwork tools with it).
common=(build-essential cmake ninja-build pkg-config git ca-certificates ccache python3)
# Native lane: libraries, the fuzzers' clang, test tools. None of these need their recommends.
native=(
  clang-16 libclang-rt-16-dev
  libssl-dev libgnutls28-dev libngtcp2-dev libngtcp2-crypto-gnutls-dev
  nlohmann-json3-dev libtomlplusplus-dev libspdlog-dev libfmt-dev
  libcurl4-openssl-dev zlib1g-dev libpng-dev
  libfreetype-dev libharfbuzz-dev fonts-dejavu-core
  fonts-wqy-microhei fonts-lohit-deva
  libimgui-dev libglfw3-dev libgl-dev libgl1-mesa-dri libglx-mesa0 portaudio19-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  iproute2 openssl unzip xvfb xauth espeak-ng sox
)
# Windows lane, on the build machine: the artwork tools' PNG library, the fonts the artwork is
# drawn with, GoogleTest's sources (cross-built), the spoken samples' tools. The native lane has
# these too.
windows_host=(libpng-dev fonts-dejavu-core googletest espeak-ng sox iproute2 openssl unzip xauth)
# Windows lane: Wine is only complete with its recommends (fonts, libraries it loads at run time).
windows=(g++-mingw-w64-x86-64-posix wine64 wine xvfb xdotool imagemagick xclip xcompmgr)
# Windows lane, for cross-building its libraries from Debian sources (build-mingw-deps.sh).
windows_build=(autoconf automake libtool autopoint dpkg-dev xz-utils bzip2 perl libz-mingw-w64-dev)

case $lane in
  native) plain=("${common[@]}" "${native[@]}"); recommended=() ;;
  windows) plain=("${common[@]}" "${windows_host[@]}" "${windows_build[@]}"); recommended=("${windows[@]}") ;;
  all) plain=("${common[@]}" "${native[@]}" "${windows_build[@]}"); recommended=("${windows[@]}") ;;
  *) echo "usage: install-deps.sh [--list] [native|windows|all]" >&2; exit 2 ;;
esac
# npm fetches whisper.cpp and the fonts at configure time; Node's own package may bring it.
command -v npm >/dev/null 2>&1 || plain+=(npm)

if [ "$list_only" = 1 ]; then
  printf '%s\n' "${plain[@]}" "${recommended[@]}" | sort -u
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
# One dpkg-query for all, so a run with everything present takes a moment. (build-mingw-deps.sh
# has the same loop; it stays there because that file's hash names the cached prefix.)
missing() {
  local p status
  declare -A present=()
  while read -r p status; do
    [ "$status" != "install ok installed" ] || present[$p]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null || true)
  for p in "$@"; do [ -n "${present[$p]:-}" ] || echo "$p"; done
}
need_plain=$(missing "${plain[@]}")
need_recommended=$(missing "${recommended[@]}")
if [ -n "$need_plain$need_recommended" ]; then
  echo "install-deps: installing" $need_plain $need_recommended
  $SUDO apt-get update -q
  # shellcheck disable=SC2086
  [ -z "$need_plain" ] || $SUDO apt-get install -y -q --no-install-recommends $need_plain
  # shellcheck disable=SC2086
  [ -z "$need_recommended" ] || $SUDO apt-get install -y -q $need_recommended
fi
echo "install-deps: all $lane packages present"
if [ "$lane" != native ]; then
  # The Windows lane's libraries, cross-built once per machine into a cache outside the clone.
  mingw_prefix=$(bash "$here/build-mingw-deps.sh")
  echo "install-deps: mingw-w64 libraries in $mingw_prefix"
fi
