#!/usr/bin/env bash
# Sets up a fresh machine, builds every lane and runs all tests: the native build with
# AddressSanitizer and UndefinedBehaviorSanitizer (unit, integration and netns tests), the Windows
# lane under Wine, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VELNOR_JOBS:-$(nproc)}

# shellcheck source=stages.sh
source scripts/stages.sh
stage_start=$SECONDS

timed "install dependencies" bash scripts/install-deps.sh
# One native build, with the sanitizers on, runs every native test: a second, plain build would
# double the longest stage and test nothing more.
timed "build native (sanitizers)" bash scripts/build.sh asan
native_tests() {  # the failures' own output is repeated last, where CI's summary shows it
  ctest --preset asan -j "$jobs" || { python3 scripts/failed-test-output.py build-asan; return 1; }
}
timed "test native (sanitizers)" native_tests
timed "build windows" bash scripts/build.sh windows-wine
if compgen -G "fuzz/*_fuzz.cpp" >/dev/null; then
  timed "build fuzz" bash scripts/build.sh fuzz
  timed "fuzz smoke" bash scripts/fuzz-smoke.sh build-fuzz "${VELNOR_FUZZ_SECONDS:-15}"
fi
# Last, so its summary closes the output.
timed "test windows (wine)" bash scripts/wine-ctest.sh build-win -j "$jobs"
printf '== total %ds\n' $((SECONDS - stage_start))
