#!/usr/bin/env bash
# Runs one program of the Windows lane under Wine: CTest's emulator, for test discovery and runs.
# Now and then Wine fails to start a process at all (a fresh prefix on a busy machine): it ends
# with a non-zero status before the program has written a byte. Only such a start is tried once
# more; a program that ran is never run again, whatever it wrote or returned. The program's
# standard error joins its standard output, which CTest captures as one text anyway.
set -u
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono/Gecko installers
seen=$(mktemp)
trap 'rm -f "$seen"' EXIT
for attempt in 1 2; do
  wine "$@" 2>&1 | tee "$seen"
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ] && [ ! -s "$seen" ] && [ "$attempt" -eq 1 ]; then
    echo "wine-run: Wine ended with status $status before the program wrote anything; starting it once more" >&2
    continue
  fi
  exit "$status"
done
