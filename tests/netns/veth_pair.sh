# Two private network namespaces joined by a veth pair, for tests sourced from bash: A is
# 10.77.0.1, B 10.77.0.2, and each has a default route into the pair, since broadcasts to
# 255.255.255.255 need one. Nothing touches the host's network: both ends are made inside the
# namespaces.
# make_veth_pair <ns_a> <ns_b> <veth_a> <veth_b>: returns 77 (skip) when namespaces or veth pairs
# cannot be made here, 1 on any other failure. remove_veth_pair <ns_a> <ns_b> undoes it.
make_veth_pair() {
  local ns_a=$1 ns_b=$2 veth_a=$3 veth_b=$4
  if [ "$(id -u)" -ne 0 ]; then echo "skipped: needs root"; return 77; fi
  if ! command -v ip >/dev/null 2>&1; then echo "skipped: no ip command"; return 77; fi
  if ! ip netns add "$ns_a" 2>/dev/null; then echo "skipped: cannot create network namespaces"; return 77; fi
  ip netns add "$ns_b" || return 1
  if ! ip link add "$veth_a" netns "$ns_a" type veth peer name "$veth_b" netns "$ns_b" 2>/dev/null; then
    echo "skipped: cannot create a veth pair"
    return 77
  fi
  ip -n "$ns_a" link set lo up &&
    ip -n "$ns_a" address add 10.77.0.1/24 dev "$veth_a" &&
    ip -n "$ns_a" link set "$veth_a" up &&
    ip -n "$ns_a" route add default dev "$veth_a" src 10.77.0.1 &&
    ip -n "$ns_b" link set lo up &&
    ip -n "$ns_b" address add 10.77.0.2/24 dev "$veth_b" &&
    ip -n "$ns_b" link set "$veth_b" up &&
    ip -n "$ns_b" route add default dev "$veth_b" src 10.77.0.2 || return 1
}

remove_veth_pair() {
  local ns
  for ns in "$@"; do
    # Whatever still runs inside was started by the test.
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill "$pid" 2>/dev/null; done
    ip netns delete "$ns" 2>/dev/null
  done
  return 0
}

# veth_pair_for_script <tag>: for a script that needs nothing else cleaned up: two namespaces
# named after the tag and this shell's PID, in ns_a and ns_b, removed when the script exits.
# Returns as make_veth_pair does.
veth_pair_for_script() {
  local tag=$1
  ns_a="velnor-$tag-a-$$"
  ns_b="velnor-$tag-b-$$"
  trap 'remove_veth_pair "$ns_a" "$ns_b"' EXIT
  trap 'exit 1' INT TERM
  make_veth_pair "$ns_a" "$ns_b" "v${tag:0:3}a$$" "v${tag:0:3}b$$"
}
