#!/usr/bin/env bash
# Two copies of discovery in two private network namespaces joined by a veth pair find each
# other by broadcast, while beacons broadcast from a non-local source address are never listed;
# with a second program given, two copies of the interface's discovery host do the same on
# other ports and stop in time.
# Nothing here touches the host's network: both ends of the veth pair are created inside the
# namespaces. Exit 77 (skipped) without root or network namespaces.
set -u
probe=$1
desktop_probe=${2:-}

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=veth_pair.sh
source "$here/veth_pair.sh"

ns_a="velnor-disc-a-$$"
ns_b="velnor-disc-b-$$"
veth_a="vda$$"
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  remove_veth_pair "$ns_a" "$ns_b"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

make_veth_pair "$ns_a" "$ns_b" "$veth_a" "vdb$$" || exit $?
# A documentation-only address (never routed anywhere): the non-local source.
ip -n "$ns_a" address add 203.0.113.2/24 dev "$veth_a" || exit 1

id_a=aaaaaaaaaaaaaaaa
id_b=bbbbbbbbbbbbbbbb
id_foreign=ffffffffffffffff

# Starts a program (start_in: the probe) in a namespace, its output tagged; its pid is left in
# $started.
run_in() {
  local ns=$1 tag=$2
  shift 2
  timeout 30 ip netns exec "$ns" "$@" > >(sed -u "s/^/[$tag] /") 2>&1 &
  started=$!
  pids+=("$started")
}
start_in() {
  local ns=$1 tag=$2
  shift 2
  run_in "$ns" "$tag" "$probe" "$@"
}

start_in "$ns_a" foreign send-from 203.0.113.2 "$id_foreign" Foreign 47921 47922 47923 20
start_in "$ns_a" A discover "$id_a" Alpha 47921 47922 "$id_b" 10.77.0.2:47921 "$id_foreign" 47923 203.0.113.2
pid_a=$started
start_in "$ns_b" B discover "$id_b" Bravo 47921 47922 "$id_a" 10.77.0.1:47921 "$id_foreign" 47923 203.0.113.2
pid_b=$started

rc_c=0
rc_d=0
if [ -n "$desktop_probe" ]; then
  shared=$(mktemp -d)
  run_in "$ns_a" C "$desktop_probe" Charlie Delta 47931 47932 "$shared"
  pid_c=$started
  run_in "$ns_b" D "$desktop_probe" Delta Charlie 47931 47932 "$shared"
  pid_d=$started
fi

wait "$pid_a"
rc_a=$?
wait "$pid_b"
rc_b=$?
echo "A exited with $rc_a, B with $rc_b"
if [ -n "$desktop_probe" ]; then
  wait "$pid_c"
  rc_c=$?
  wait "$pid_d"
  rc_d=$?
  rm -rf "$shared"
  echo "C exited with $rc_c, D with $rc_d"
fi
[ "$rc_a" -eq 0 ] && [ "$rc_b" -eq 0 ] && [ "$rc_c" -eq 0 ] && [ "$rc_d" -eq 0 ]
