#!/usr/bin/env python3
"""check_zip.py <archive> <name>...: the archive passes Python's own reading (every entry's CRC-32
and sizes) and holds exactly the named entries, in that order. Exit 0 when it does; otherwise the
reason on standard error."""

import sys
import zipfile


def main():
    path, expected = sys.argv[1], sys.argv[2:]
    with zipfile.ZipFile(path) as archive:
        bad = archive.testzip()
        if bad is not None:
            sys.exit(f"bad CRC or size in {bad}")
        names = [info.filename for info in archive.infolist()]
        if names != expected:
            sys.exit(f"entries {names}, expected {expected}")
        for info in archive.infolist():
            if info.compress_type != zipfile.ZIP_DEFLATED or info.date_time != (1980, 1, 1, 0, 0, 0):
                sys.exit(f"{info.filename}: method {info.compress_type}, date {info.date_time}")


main()
