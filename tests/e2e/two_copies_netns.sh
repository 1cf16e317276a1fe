#!/usr/bin/env bash
# Two copies of velnor in two private network namespaces joined by a veth pair, each on its own
# Xvfb, from the agreement page to a pointer hand-over (tests/e2e/two_copies.py drives them).
# Usage: two_copies_netns.sh <velnor> <x11_close_window> <xvfb-run.sh> <png folder>
# Exit 77 (skipped) without root or network namespaces.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../netns/veth_pair.sh
source "$here/../netns/veth_pair.sh"
ns_a="velnor-e2e-a-$$"
ns_b="velnor-e2e-b-$$"
trap 'remove_veth_pair "$ns_a" "$ns_b"' EXIT
trap 'exit 1' INT TERM
make_veth_pair "$ns_a" "$ns_b" "vea$$" "veb$$" || exit $?
python3 "$here/two_copies.py" "$1" "$2" "$3" "$ns_a" "$ns_b" "$4"
