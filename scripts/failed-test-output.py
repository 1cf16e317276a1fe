#!/usr/bin/env python3
"""Prints the last lines of each failed test's output from a CTest build folder's LastTest.log.

CI keeps only the end of a run's output; repeating the failures there shows why a test failed,
not only that it did.
"""
import pathlib
import re
import sys

TAIL_LINES = 40


def main() -> int:
    build = pathlib.Path(sys.argv[1])
    temp = build / "Testing" / "Temporary"
    failed_log = temp / "LastTestsFailed.log"
    if not failed_log.exists():
        return 0
    failed = {line.split(":", 1)[1].strip() for line in failed_log.read_text(errors="replace").splitlines() if ":" in line}
    log = (temp / "LastTest.log").read_text(errors="replace")
    block = re.compile(r"^\d+/\d+ Testing: (?P<name>.+?)\n.*?^Output:\n-+\n(?P<out>.*?)^<end of output>\n", re.S | re.M)
    for match in block.finditer(log):
        if match["name"] not in failed:
            continue
        lines = match["out"].rstrip("\n").splitlines()
        print(f"---- output of failed test {match['name']} (last {min(len(lines), TAIL_LINES)} of {len(lines)} lines)")
        print("\n".join(lines[-TAIL_LINES:]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
