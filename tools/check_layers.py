#!/usr/bin/env python3
"""Checks that no source includes a header from a layer above its own.

usage: check_layers.py [--graph] [TOP]

TOP is the repository (default: this script's parent folder). The order of
the layers is the one line of the README's "Layout" section that holds " < ":
folders from the lowest layer up, separated by " < "; folders that share a
layer are separated by spaces. A file of a layer's folder may include headers
of its own folder and of the folders of lower layers; an include of a folder
of the same layer or of a higher one, or of a folder of the repository that
the order does not name, is reported with its file and line. Only the layers'
folders are read: tests/ and tools/ may include anything.

--graph prints which folder includes which, with the number of includes,
and checks nothing.

Exit code 0 when every include keeps the order, 1 with the offending lines
listed on stderr otherwise, 2 when the order cannot be read.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cpp", ".h", ".rc")
# An include of one of our folders: "folder/name".
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]+"')


def read_order(top):
    """The layers from the README's Layout section, lowest first: a list of
    lists of folder names."""
    in_layout = False
    with open(os.path.join(top, "README.md"), encoding="utf-8") as readme:
        for line in readme:
            if line.startswith("#"):
                in_layout = line.strip() == "## Layout"
            elif in_layout and " < " in line:
                return [level.split() for level in line.strip().strip("`").split(" < ")]
    return None


def sources(top, folder):
    for root, _, names in os.walk(os.path.join(top, folder)):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(root, name)


def includes(path):
    """(line number, folder) of each include of a folder in `path`."""
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def main(argv):
    graph = "--graph" in argv
    arguments = [a for a in argv if a != "--graph"]
    top = arguments[0] if arguments else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    order = read_order(top)
    if not order:
        print("check_layers: no line with the layers' order in the README's Layout section", file=sys.stderr)
        return 2
    level_of = {folder: level for level, folders in enumerate(order) for folder in folders}
    ours = {name for name in os.listdir(top) if os.path.isdir(os.path.join(top, name))}

    counts = {}
    problems = []
    for folder in (f for folders in order for f in folders):
        for path in sources(top, folder):
            shown = os.path.relpath(path, top)
            for number, included in includes(path):
                if included not in ours:
                    continue  # a system header with a folder, or a generated one
                if included != folder:
                    counts[(folder, included)] = counts.get((folder, included), 0) + 1
                if included == folder:
                    continue
                if included not in level_of:
                    problems.append(f"{shown}:{number}: includes {included}/, which is in no layer")
                elif level_of[included] >= level_of[folder]:
                    where = "the same layer" if level_of[included] == level_of[folder] else "a layer above"
                    problems.append(f"{shown}:{number}: {folder}/ includes {included}/, {where}")

    if graph:
        for folder in (f for folders in order for f in folders):
            used = sorted((included, n) for (f, included), n in counts.items() if f == folder)
            print(f"{folder}: " + (", ".join(f"{included} ({n})" for included, n in used) or "-"))
        return 0
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print("layers, lowest first: " + " < ".join(" ".join(folders) for folders in order), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
