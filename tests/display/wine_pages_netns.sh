#!/usr/bin/env bash
# The Windows program's pages under Wine, checked by the marks the native lane checks
# (tests/display/velnor_pages.sh): velnor.exe in a private network namespace (from the wizard's
# Connect step on it listens and broadcasts; its beacons reach only the pair's other, empty
# namespace) on a display and Wine prefix of its own, driven through its test-control port by
# wine_pages.py.
# Usage: wine_pages_netns.sh <velnor.exe> <prepare_config_folder.exe> <png_probe.exe>
#                            <Windows build folder> <scripts folder> <png folder> first-run|home
# Exit 77 (skipped) without root or network namespaces.
set -u
here=$(cd "$(dirname "$0")" && pwd)
velnor=$1 prepare=$2 probe=$3 build=$4 scripts=$5 png_dir=$6 group=$7
# shellcheck source=../netns/veth_pair.sh
source "$here/../netns/veth_pair.sh"
veth_pair_for_script wpg || exit $?
ip netns exec "$ns_b" bash "$scripts/wine-session.sh" "$build" \
  python3 "$here/wine_pages.py" "$velnor" "$prepare" "$probe" "$scripts" "$png_dir" "$group"
