#!/usr/bin/env bash
# One copy at a time from a first start, inside a private network namespace (from the wizard's
# Connect step on the program listens and broadcasts); tests/e2e/first_start.py drives it.
# Usage: first_start_netns.sh native <velnor> <prepare_config_folder> <scripts folder> <png folder>
#        first_start_netns.sh wine <velnor.exe> <Windows build folder> <native prepare_config_folder>
#                                  <scripts folder> <png folder>
# Exit 77 (skipped) without root, network namespaces or (wine) the native tool.
set -u
here=$(cd "$(dirname "$0")" && pwd)
lane=$1
if [ "$lane" = wine ]; then
  [ -x "$4" ] || { echo "skipped: $4 does not exist (VELNOR_NATIVE_BUILD names a native build)"; exit 77; }
fi
# shellcheck source=../netns/veth_pair.sh
source "$here/../netns/veth_pair.sh"
veth_pair_for_script first || exit $?
case "$lane" in
  native) ip netns exec "$ns_a" python3 "$here/first_start.py" native "$2" "$3" "$4" "$5" ;;
  wine) ip netns exec "$ns_a" bash "$5/wine-session.sh" "$3" python3 "$here/first_start.py" wine "$2" "$4" "$5" "$6" ;;
  *) echo "unknown lane $lane"; exit 2 ;;
esac
