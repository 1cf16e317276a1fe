#!/usr/bin/env bash
# Times CI as it runs: `.ci/run` with CI=true in a fresh clone of a commit (default HEAD) in a
# folder of its own, pinned to two cores, then prints its stage lines with the machine's load
# before and after (other work on the machine slows the run).
#
#   scripts/ci-timing.sh [--cold] [--cores LIST] [commit]
#     --cold   as on a new machine: an empty compiler cache and an empty mingw-w64 prefix cache
#              (throw-away folders; the Debian packages and npm tarballs stay installed)
#     --cores  the processors to pin to, as taskset -c takes them (default 0,1)
# The whole log is kept as <work folder>/run.log; the clone's build folders are removed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cold=0 cores=0,1
while [ $# -gt 0 ]; do
  case $1 in
    --cold) cold=1; shift ;;
    --cores) cores=${2:?--cores needs a list}; shift 2 ;;
    -*) echo "usage: ci-timing.sh [--cold] [--cores LIST] [commit]" >&2; exit 2 ;;
    *) break ;;
  esac
done
commit=$(git -C "$repo" rev-parse "${1:-HEAD}")

work=$(mktemp -d /tmp/velnor-ci-timing.XXXXXX)
git clone -q --no-checkout "$repo" "$work/clone"
git -C "$work/clone" checkout -q "$commit"
run_env=(CI=true)
if [ "$cold" = 1 ]; then
  run_env+=(CCACHE_DIR="$work/ccache" VELNOR_MINGW_CACHE="$work/mingw-cache")
fi

echo "ci-timing: $commit in $work/clone, cores $cores$([ "$cold" = 1 ] && echo ', cold caches')"
echo "ci-timing: load before: $(uptime)"
status=0
(cd "$work/clone" && env "${run_env[@]}" taskset -c "$cores" bash .ci/run) >"$work/run.log" 2>&1 || status=$?
echo "ci-timing: load after:  $(uptime)"
grep -E '^== |tests passed|tests failed' "$work/run.log" || true
echo "ci-timing: .ci/run ended with status $status; log: $work/run.log"
rm -rf "$work/clone"/build* "$work/ccache" "$work/mingw-cache"
exit "$status"
