#!/usr/bin/env bash
# Two copies of velnor in two private network namespaces joined by a veth pair, each on its own
# Xvfb, from the agreement page to a pointer hand-over (tests/e2e/two_copies.py drives them).
# Usage: two_copies_netns.sh <velnor> <x11_close_window> <xvfb-run.sh> <png folder>
# Exit 77 (skipped) without root or network namespaces.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../netns/veth_pair.sh
source "$here/../netns/veth_pair.sh"
veth_pair_for_script e2e || exit $?
python3 "$here/two_copies.py" "$1" "$2" "$3" "$ns_a" "$ns_b" "$4"
