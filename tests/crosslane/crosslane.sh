#!/usr/bin/env bash
# Two link_peer programs, possibly of different builds (a Linux one and a Windows one under
# Wine), pair over 127.0.0.1 and exchange messages and QUIC motion. A listens, B dials A.
#
#   crosslane.sh <command of peer A…> -- <command of peer B…>
#
# Each command is the program with whatever runs it (e.g. "wine link_peer.exe"); the script adds
# the mode, the folder and the name. Exit 0 when both passed, 1 with both logs printed when not,
# 77 (skipped) when a program is missing.
set -u
readonly skip=77
# Each peer's own deadline; the outer limit only catches a peer that hangs past it.
readonly deadline_ms=${CROSSLANE_DEADLINE_MS:-60000}
readonly listen_wait_s=60

peer_a=()
peer_b=()
side=a
for arg in "$@"; do
  if [ "$side" = a ] && [ "$arg" = -- ]; then side=b; continue; fi
  if [ "$side" = a ]; then peer_a+=("$arg"); else peer_b+=("$arg"); fi
done
if [ "$side" = a ]; then echo "usage: crosslane.sh <peer A command…> -- <peer B command…>" >&2; exit 2; fi

# Every word naming a program or a file must exist: env's assignments and options are skipped.
check_command() {
  local which=$1
  shift
  if [ $# -eq 0 ]; then
    echo "skipped: no command for peer $which (in the Windows lane, set VELNOR_NATIVE_BUILD to a native build folder)"
    exit $skip
  fi
  local word
  for word in "$@"; do
    case $word in
      *=* | -*) continue ;;
      */*) [ -e "$word" ] || { echo "skipped: $word (peer $which) does not exist"; exit $skip; } ;;
      *) command -v "$word" >/dev/null 2>&1 || { echo "skipped: $word (peer $which) is not installed"; exit $skip; } ;;
    esac
  done
}
check_command A "${peer_a[@]}"
check_command B "${peer_b[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/crosslane.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

limit_s=$((deadline_ms / 1000 + 30))

# Wine writes CR LF; the checks read plain lines.
plain() { [ -f "$1" ] && tr -d '\r' <"$1"; }

show_logs() {
  local which
  for which in a b; do
    echo "---- peer ${which^^} (${which}.out) ----"
    plain "$work/$which.out"
    echo "---- peer ${which^^} (${which}.err) ----"
    plain "$work/$which.err"
  done
}

failed() {
  echo "FAIL: $*"
  show_logs
  exit 1
}

timeout "$limit_s" "${peer_a[@]}" --listen --dir "$work/a" --name A --deadline-ms "$deadline_ms" \
  >"$work/a.out" 2>"$work/a.err" &
pid_a=$!
pids+=("$pid_a")

# A's port, as soon as A prints it (or A ends without it).
port=
for _ in $(seq $((listen_wait_s * 20))); do
  port=$(plain "$work/a.out" | sed -n 's/^listening \([0-9][0-9]*\)$/\1/p' | head -n 1)
  [ -n "$port" ] && break
  kill -0 "$pid_a" 2>/dev/null || break
  sleep 0.05
done
[ -n "$port" ] || failed "peer A printed no listening port"

timeout "$limit_s" "${peer_b[@]}" --dial "127.0.0.1:$port" --dir "$work/b" --name B --deadline-ms "$deadline_ms" \
  >"$work/b.out" 2>"$work/b.err" &
pid_b=$!
pids+=("$pid_b")

# The first to fail ends the other at once rather than leaving it to its deadline.
wait -n -p ended "$pid_a" "$pid_b"
rc_first=$?
if [ "$ended" = "$pid_a" ]; then first=A other=$pid_b other_name=B; else first=B other=$pid_a other_name=A; fi
if [ "$rc_first" -ne 0 ]; then
  kill "$other" 2>/dev/null
  wait "$other"
  pids=()
  failed "peer $first exited with $rc_first (peer $other_name was stopped)"
fi
wait "$other"
rc_other=$?
pids=()
[ "$rc_other" -eq 0 ] || failed "peer $other_name exited with $rc_other"

code_a=$(plain "$work/a.out" | grep -E '^code [0-9]{6}$')
code_b=$(plain "$work/b.out" | grep -E '^code [0-9]{6}$')
[ -n "$code_a" ] || failed "peer A showed no pairing code"
[ "$code_a" = "$code_b" ] || failed "the pairing codes differ (A: '$code_a', B: '$code_b')"

# Each side must show the whole exchange, the peer's own words included.
expect() {
  local which=$1 line=$2
  plain "$work/$which.out" | grep -qxF -- "$line" || failed "peer ${which^^} did not print '$line'"
}
for line in "session quic" "received message hello from B" "received message motion received by B" \
  "received motion"; do
  expect a "$line"
done
for line in "session quic" "received message hello from A" "received message motion received by A" \
  "received motion"; do
  expect b "$line"
done
[ "$(plain "$work/a.out" | tail -n 1)" = ok ] || failed "peer A did not end with 'ok'"
[ "$(plain "$work/b.out" | tail -n 1)" = ok ] || failed "peer B did not end with 'ok'"

echo "PASS: A and B paired with $code_a and exchanged messages and QUIC motion"
show_logs
exit 0
