#!/usr/bin/env bash
# Sets up a fresh machine, builds the native lane and runs velnor with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
bash scripts/build.sh native >/dev/null
exec ./build/velnor "$@"
