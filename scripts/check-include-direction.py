#!/usr/bin/env python3
"""Fails when a file under src/ includes a folder above its own.

The order is the folder table in docs/architecture.md (the one whose header has "may include"):
a file may include its own folder, the folders of its own library listed above it, and every
folder of the libraries named (in backticks) in its row. Includes outside those libraries
(system and third-party headers) are not checked.

Usage: check-include-direction.py [REPO_ROOT]
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CELL_NAME = re.compile(r"`([^`]+)`")


class Folder:
    def __init__(self, name, rank, libraries):
        self.name = name
        self.library = name.split("/")[0]
        self.rank = rank
        self.libraries = libraries


def read_table(doc):
    folders = []
    in_table = False
    for line in doc.read_text(encoding="utf-8").splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")] if line.startswith("|") else None
        if cells is None:
            if in_table:
                break
            continue
        if not in_table:
            in_table = len(cells) == 3 and cells[2].lower() == "may include"
            continue
        if set(cells[0]) <= set("-: "):
            continue
        name = CELL_NAME.search(cells[0])
        if name is None:
            sys.exit(f"{doc}: a row of the folder table names no folder: {line}")
        libraries = {lib for lib in CELL_NAME.findall(cells[2])}
        folders.append(Folder(name.group(1), len(folders), libraries))
    if not folders:
        sys.exit(f"{doc}: no folder table (a table whose third column is 'may include')")
    return folders


def folder_of(path, folders):
    """The table folder holding `path` (a path relative to src/), by the longest match."""
    best = None
    for folder in folders:
        if path.startswith(folder.name + "/") and (best is None or len(folder.name) > len(best.name)):
            best = folder
    return best


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    doc = root / "docs" / "architecture.md"
    src = root / "src"
    folders = read_table(doc)
    libraries = {folder.library for folder in folders}
    broken = 0
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    for file in files:
        relative = file.relative_to(src).as_posix()
        own = folder_of(relative, folders)
        if own is None:
            print(f"src/{relative}: its folder is not in the table of {doc.relative_to(root)}")
            broken += 1
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if match is None:
                continue
            included = match.group(1)
            if included.split("/")[0] not in libraries:
                continue
            target = folder_of(included, folders)
            if target is None:
                print(f"src/{relative}:{number}: includes \"{included}\", whose folder is not in the table")
                broken += 1
                continue
            if target is own or target.library in own.libraries:
                continue
            if target.library == own.library and target.rank < own.rank:
                continue
            if target.library == own.library:
                rule = f"{own.name} may not include {target.name}, which comes after it in {own.library}'s order"
            else:
                rule = f"{own.name} may not include {target.library}"
            print(f"src/{relative}:{number}: includes \"{included}\": {rule}")
            broken += 1
    if broken:
        print(f"{broken} include(s) against the direction in {doc.relative_to(root)}")
        return 1
    print(f"include direction: {len(files)} files follow {doc.relative_to(root)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
