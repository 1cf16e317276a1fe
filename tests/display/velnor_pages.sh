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
[ "${size% * * * *}" = "820 720" ] || fail "expected an 820 x 720 picture, got $size"

# Colours within 3 per channel, counted in boxes of the 820 x 720 window.
count() { "$probe" "$shot" count "$@"; }
expect_count() {  # expect_count <what> <at least> <at most> r g b x0 y0 x1 y1
  local what=$1 least=$2 most=$3 got
  shift 3
  got=$(count "$1" "$2" "$3" 3 "$4" "$5" "$6" "$7") || fail "could not count $what"
  echo "  $what: $got pixels"
  [ "$got" -ge "$least" ] && [ "$got" -le "$most" ] || fail "expected $least to $most pixels of $what, got $got"
}
readonly any=1000000
readonly background="8 14 25" accent="80 210 190" title_text="240 245 250" secondary_fill="29 42 62"

# The panel colour where no page draws: the window's corners.
expect_count "background at the top left" 1 1 $background 0 0 1 1
expect_count "background at the bottom right" 1 1 $background 819 719 820 720
case "$page" in
  agreement)
    # The hero's title; "Accept and continue" lies below the fold, and nothing was accepted.
    expect_count "the hero's title text" 200 $any $title_text 40 140 340 175
    [ -e "$config/brindlepot.toml" ] && fail "a settings file was created"
    [ -e "$config/legal-acceptance.json" ] && fail "an acceptance was recorded"
    ;;
  wizard-0)
    expect_count "the primary button \"Let’s go\"" 500 $any $accent 20 515 90 550
    # The film's first frame puts the cat over the PC's right half: around the cat its patch is
    # see-through, so the PC's screen shows there.
    expect_count "the PC's screen beside the cat" 500 $any 29 79 120 245 288 280 322
    [ -e "$config/brindlepot.toml" ] && fail "a settings file was created before the first step was left"
    ;;
  wizard-2)
    # Nothing is connected, so the step offers "Skip" (secondary), not "Continue" (primary).
    expect_count "the secondary buttons \"Back\" and \"Skip\"" 500 $any $secondary_fill 20 470 110 505
    expect_count "a primary button in the navigation row" 0 0 $accent 20 470 200 505
    ;;
  wizard-5)
    expect_count "the checklist's items" 50 $any $accent 100 250 420 390
    expect_count "the secondary buttons \"Back\" and \"Skip\"" 500 $any $secondary_fill 20 492 110 527
    ;;
  home)
    # This computer, the input source, is the highlighted screen.
    expect_count "the highlighted screen's outline" 400 $any $accent 490 265 780 435
    ;;
esac
echo "ok"
