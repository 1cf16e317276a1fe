#!/usr/bin/env bash
# The program's pages as a person sees them: `velnor --screenshot` on a private Xvfb display inside
# a private network namespace, with a configuration folder prepared for the page. From the
# wizard's Connect step on (and at home) the program starts the runtime and discovery, which
# listen and broadcast: the namespace keeps that off the host's network. The PNG is kept in the
# given folder and checked by a few pixels.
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
  # A dummy link drops whatever it is given: beacons have a route to broadcast on and reach no one.
  ip -n "$ns" link set lo up || exit 1
  if ! ip -n "$ns" link add vpd0 type dummy 2>/dev/null; then echo "skipped: cannot create a dummy link"; exit $skip; fi
  ip -n "$ns" address add 10.78.0.1/24 dev vpd0 || exit 1
  ip -n "$ns" link set vpd0 up || exit 1
  ip -n "$ns" route add default dev vpd0 src 10.78.0.1 || exit 1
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
timeout 60 "$velnor" --screenshot "$shot" --frames 12 2>"$work/err" || fail "exit status $?"

# Each check: a colour within 3 per channel, counted in a box of the 820 x 720 window.
size=$("$probe" "$shot") || fail "no PNG written"
echo "$page: $shot ($size)"
read -r width height _ <<<"$size"
[ "$width" = 820 ] && [ "$height" = 720 ] || fail "expected an 820 x 720 picture, got $size"
at() { "$probe" "$shot" at "$1" "$2"; }
count() { "$probe" "$shot" count "$1" "$2" "$3" 3 "$4" "$5" "$6" "$7"; }
near() {  # near "r g b a" r g b: each channel within 3
  local got=($1)
  for c in 0 1 2; do
    local d=$((got[c] - $((c == 0 ? $2 : (c == 1 ? $3 : $4)))))
    [ "${d#-}" -le 3 ] || return 1
  done
}
expect_background() {  # the panel colour at a point no page draws on
  local got
  got=$(at "$1" "$2") || fail "no pixel at $1,$2"
  near "$got" 8 14 25 || fail "expected the background (8, 14, 25) at $1,$2, got $got"
}
expect_at_least() {  # at least N pixels of a colour in a box: what N r g b x0 y0 x1 y1
  local what=$1 n=$2 got
  got=$(count "$3" "$4" "$5" "$6" "$7" "$8" "$9") || fail "could not count $what"
  echo "  $what: $got pixels"
  [ "$got" -ge "$n" ] || fail "expected at least $n pixels of $what, got $got"
}
expect_none() {  # no pixel of a colour in a box: what r g b x0 y0 x1 y1
  local what=$1 got
  got=$(count "$2" "$3" "$4" "$5" "$6" "$7" "$8") || fail "could not count $what"
  [ "$got" -eq 0 ] || fail "expected no pixel of $what, got $got"
}

expect_background 0 0
expect_background 819 719
case "$page" in
  agreement)
    [ -e "$config/brindlepot.toml" ] && fail "a settings file was created"
    ;;
esac
echo "ok"
