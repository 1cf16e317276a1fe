#!/usr/bin/env bash
# Installs every Debian package both build lanes need. Safe to run again: apt skips what is present.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive

# Native lane: toolchain, libraries, test tools. None of these need their recommends.
native=(
  build-essential cmake ninja-build pkg-config git ca-certificates ccache
  clang-16 libclang-rt-16-dev
  libssl-dev libgnutls28-dev libngtcp2-dev libngtcp2-crypto-gnutls-dev
  nlohmann-json3-dev libtomlplusplus-dev libspdlog-dev libfmt-dev
  libcurl4-openssl-dev zlib1g-dev libpng-dev
  libfreetype-dev libharfbuzz-dev fonts-dejavu-core
  fonts-wqy-microhei fonts-lohit-deva
  libimgui-dev libglfw3-dev libgl-dev libgl1-mesa-dri libglx-mesa0 portaudio19-dev
  libasound2-dev libjack-jackd2-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  iproute2 openssl python3 unzip xvfb xauth espeak-ng sox
)
# Windows lane: Wine is only complete with its recommends (fonts, libraries it loads at run time).
windows=(g++-mingw-w64-x86-64-posix wine64 wine xvfb xdotool imagemagick xclip xcompmgr)
# Windows lane, for cross-building its libraries from Debian sources (build-mingw-deps.sh).
windows_build=(autoconf automake libtool autopoint dpkg-dev xz-utils bzip2 perl libz-mingw-w64-dev)

missing() { for p in "$@"; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || echo "$p"; done; }

need_native=$(missing "${native[@]}")
need_windows=$(missing "${windows[@]}")
need_windows_build=$(missing "${windows_build[@]}")
need_npm=
command -v npm >/dev/null 2>&1 || need_npm=npm

if [ -n "$need_native$need_windows$need_windows_build$need_npm" ]; then
  $SUDO apt-get update -q
  # shellcheck disable=SC2086
  [ -z "$need_native$need_windows_build$need_npm" ] ||
    $SUDO apt-get install -y -q --no-install-recommends $need_native $need_windows_build $need_npm
  # shellcheck disable=SC2086
  [ -z "$need_windows" ] || $SUDO apt-get install -y -q $need_windows
fi
echo "install-deps: all packages present"
# The Windows lane's libraries, cross-built once per machine into a cache outside the clone.
mingw_prefix=$(bash "$(dirname "$0")/build-mingw-deps.sh")
echo "install-deps: mingw-w64 libraries in $mingw_prefix"
