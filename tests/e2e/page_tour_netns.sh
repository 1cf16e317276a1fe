#!/usr/bin/env bash
# One copy of velnor through every page at four widths (tests/e2e/page_tour.py), in a private
# network namespace, since from the wizard's Connect step on the program listens and broadcasts:
# natively on its own Xvfb, or velnor.exe under Wine on the namespace's own display and prefix.
# Usage: page_tour_netns.sh native <velnor> <xvfb-run.sh> <png_probe> <png folder>
#        page_tour_netns.sh wine <velnor.exe> <Windows build folder> <scripts folder> <png_probe> <png folder>
# Exit 77 (skipped) without root, network namespaces or (under Wine) the native png_probe.
set -u
here=$(cd "$(dirname "$0")" && pwd)
lane=${1:-}
case "$lane" in
  native) [ $# -eq 5 ] || { echo "usage: see $0"; exit 2; } ;;
  wine)
    [ $# -eq 6 ] || { echo "usage: see $0"; exit 2; }
    [ -x "$5" ] || { echo "skipped: $5 does not exist (VELNOR_NATIVE_BUILD names a native build)"; exit 77; }
    ;;
  *) echo "usage: see $0"; exit 2 ;;
esac
# shellcheck source=../netns/veth_pair.sh
source "$here/../netns/veth_pair.sh"
# The second namespace only takes the beacons: nothing runs there.
veth_pair_for_script tour || exit $?
if [ "$lane" = native ]; then
  python3 "$here/page_tour.py" native "$2" "$3" "$ns_a" "$4" "$5"
else
  ip netns exec "$ns_a" bash "$4/wine-session.sh" "$3" python3 "$here/page_tour.py" wine "$2" "$4" "$5" "$6"
fi
