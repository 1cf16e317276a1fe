#!/usr/bin/env bash
# The native velnor and velnor.exe under Wine in two private network namespaces joined by a veth
# pair: the Wine side on its own Xvfb with a fresh prefix, the native one on its own Xvfb;
# tests/e2e/native_and_wine.py drives both.
# Usage: native_and_wine_netns.sh <velnor.exe> <Windows build folder> <native velnor>
#                                 <native prepare_config_folder> <scripts folder> <png folder>
# Exit 77 (skipped) without root, network namespaces or the native programs.
set -u
here=$(cd "$(dirname "$0")" && pwd)
wine_program=$1 wine_build=$2 native_program=$3 prepare=$4 scripts=$5 png_dir=$6
for program in "$native_program" "$prepare"; do
  [ -x "$program" ] || { echo "skipped: $program does not exist (VELNOR_NATIVE_BUILD names a native build)"; exit 77; }
done
# shellcheck source=../netns/veth_pair.sh
source "$here/../netns/veth_pair.sh"
veth_pair_for_script nw || exit $?
# The native copy in A, Wine in B.
ip netns exec "$ns_b" bash "$scripts/wine-session.sh" "$wine_build" \
  python3 "$here/native_and_wine.py" "$wine_program" "$native_program" "$prepare" "$scripts" "$ns_a" "$png_dir"
