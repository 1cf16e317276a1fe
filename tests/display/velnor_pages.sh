#!/usr/bin/env bash
# The program's pages as a person sees them: `velnor --screenshot` on a private Xvfb display inside
# a private network namespace, with a configuration folder prepared for the page. From the
# wizard's Connect step on (and at home) the program starts the runtime and discovery, which
# listen and broadcast: the namespace keeps that off the host's network. The PNG is kept in the
# given folder and checked by a few pixels (the page's marks, tests/support/page_marks.h).
# Usage: velnor_pages.sh <velnor> <prepare_config_folder> <png_probe> <xvfb-run.sh> <png folder> <page>
# page: agreement | wizard-0 | wizard-2 | wizard-5 | home
# Exit 77 (skipped) without root or network namespaces.
set -u
velnor=$1 prepare=$2 probe=$3 xvfb_run=$4 png_dir=$5 page=$6
readonly skip=77

if [ -z "${VELNOR_PAGES_INSIDE:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then echo "skipped: needs root"; exit $skip; fi
  if ! command -v ip >/dev/null 2>&1; then echo "skipped: no ip command"; exit $skip; fi
  ns="velnor-pages-$$"
  cleanup() {
    # Whatever is left inside the namespace was started by this script.
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill "$pid" 2>/dev/null; done
    ip netns delete "$ns" 2>/dev/null
  }
  trap cleanup EXIT
  trap 'exit 1' INT TERM
  if ! ip netns add "$ns" 2>/dev/null; then echo "skipped: cannot create network namespaces"; exit $skip; fi
  # One end of a veth pair whose other end stays down: beacons have a route to broadcast on and
  # reach no one.
  ip -n "$ns" link set lo up || exit 1
  if ! ip -n "$ns" link add vpa type veth peer name vpb 2>/dev/null; then
    echo "skipped: cannot create a veth pair"
    exit $skip
  fi
  ip -n "$ns" address add 10.78.0.1/24 dev vpa || exit 1
  ip -n "$ns" link set vpa up || exit 1
  ip -n "$ns" route add default dev vpa src 10.78.0.1 || exit 1
  VELNOR_PAGES_INSIDE=1 ip netns exec "$ns" bash "$xvfb_run" bash "$0" "$@"
  exit $?
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
config="$work/config"
shot="$png_dir/$page.png"
mkdir -p "$png_dir"
rm -f "$shot"
fail() { echo "FAIL ($page): $*"; [ -f "$work/err" ] && sed 's/^/  velnor: /' "$work/err"; exit 1; }

case "$page" in
  agreement) ;;  # a fresh folder: the program makes it
  wizard-0) "$prepare" "$config" accepted || fail "could not prepare the folder" ;;
  wizard-*) "$prepare" "$config" wizard "${page#wizard-}" || fail "could not prepare the folder" ;;
  home) "$prepare" "$config" home || fail "could not prepare the folder" ;;
  *) echo "unknown page $page"; exit 2 ;;
esac

export BRINDLEPOT_CONFIG_DIR="$config"
timeout 60 "$velnor" --screenshot "$shot" --frames 4 2>"$work/err" || fail "exit status $?"

size=$("$probe" "$shot") || fail "no PNG written"
echo "$page: $shot ($size)"
# The page's marks (tests/support/page_marks.h), one line each.
"$probe" "$shot" page "$page" || fail "the page's marks are not all there"
case "$page" in
  agreement)
    # Nothing was accepted.
    [ -e "$config/brindlepot.toml" ] && fail "a settings file was created"
    [ -e "$config/legal-acceptance.json" ] && fail "an acceptance was recorded"
    ;;
  wizard-0)
    [ -e "$config/brindlepot.toml" ] && fail "a settings file was created before the first step was left"
    ;;
esac
echo "ok"
