#!/usr/bin/env python3
"""Where the installer's bytes come from, read from the linker's map.

usage: stub_map.py MAP [PAYLOAD_BYTES]

Prints the bytes of every origin (our code, zlib, each runtime library, the
import tables, the resources less PAYLOAD_BYTES, the base relocations), the
unwind tables among them, and the largest objects, so that a regression
shows in every build log. Sizes are those of the input sections in the map,
before the sections are padded to the file alignment.

Exits with 1, naming the objects, when a static constructor or a C runtime
initialiser is linked in: the programs start at their own entry
(base/entry.cpp), which runs none of them.
"""
import collections
import os
import re
import sys

# Output sections that take no room in the file or are dropped.
SKIPPED_SECTIONS = {".bss", "/DISCARD/"}
# Lists of initialisers that only the C runtime's start-up walks.
INITIALISER = re.compile(r"^\.(ctors|init_array|CRT\$X[CI])")
SECTION = re.compile(r"^(\S+)(\s+0x[0-9a-f]+\s+0x[0-9a-f]+.*)?$")
INPUT = re.compile(r"^ (\S+)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*))?$")
PLACED = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
# Import libraries of the system DLLs: their members are thunks and tables.
IMPORT_LIBRARY = re.compile(r"lib(kernel32|user32|gdi32|comctl32|shell32|advapi32|ole32|oleaut32|uuid|msvcrt|"
                            r"psapi|winspool|comdlg32)\.a\(")


def input_sections(lines):
    """(output section, input section, size, origin) of every placed input
    section after the map's memory map header."""
    output = None
    pending = None
    started = False
    for line in lines:
        line = line.rstrip("\n")
        if not started:
            started = line.startswith("Linker script and memory map")
            continue
        if line and not line[0].isspace():
            match = SECTION.match(line)
            output = match.group(1) if match else None
            pending = None
            continue
        if output is None or output in SKIPPED_SECTIONS or output.startswith((".debug", ".zdebug", ".stab")):
            continue
        match = INPUT.match(line)
        if match and not match.group(1).startswith("*") or match and match.group(1) == "*fill*":
            name = match.group(1)
            if match.group(2) is None:
                pending = name
                continue
            yield output, name, int(match.group(3), 16), match.group(4)
            pending = None
            continue
        match = PLACED.match(line)
        if match:
            origin = match.group(3)
            if pending is None:
                # LONG/BYTE statements of the linker script itself.
                yield output, "(script)", int(match.group(2), 16), "(linker)"
            else:
                yield output, pending, int(match.group(2), 16), origin
            pending = None


def object_name(origin):
    """archive.a(member) or the object's file name, without directories."""
    archive, _, member = origin.partition("(")
    return os.path.basename(archive) + ("(" + member if member else "")


def origin_group(section, origin):
    if origin.startswith("*fill*") or section == "*fill*":
        return "alignment padding"
    if origin == "(linker)":
        return "linker"
    if origin == "dll stuff":
        return "base relocations"
    if "libzlib_inflate.a(" in origin or "libz.a(" in origin:
        return "zlib"
    if origin.endswith(".res"):
        return "resources"
    if IMPORT_LIBRARY.search(origin) and (section.startswith(".idata") or re.search(r"\((d\d+|.*_[dh])\.o\)$", origin)):
        return "import tables"
    if not origin.startswith("/"):
        return "our code"
    return object_name(origin).split("(")[0]


def main():
    if len(sys.argv) not in (2, 3):
        sys.stderr.write("usage: stub_map.py MAP [PAYLOAD_BYTES]\n")
        return 2
    payload = int(sys.argv[2]) if len(sys.argv) == 3 else 0
    with open(sys.argv[1]) as source:
        sections = list(input_sections(source))

    groups = collections.Counter()
    objects = collections.Counter()
    unwind = collections.Counter()
    initialisers = []
    for output, name, size, origin in sections:
        if size == 0:
            continue
        group = origin_group(name, origin)
        if group == "resources":
            size = max(0, size - payload)
        groups[group] += size
        if group not in ("alignment padding", "linker", "base relocations", "resources", "import tables"):
            objects[object_name(origin)] += size
        if output == ".eh_frame":
            unwind[group] += size
        if INITIALISER.match(name):
            initialisers.append("%s in %s" % (name, object_name(origin)))

    total = sum(groups.values())
    print("stub by origin (input sections, %d bytes):" % total)
    for group, size in groups.most_common():
        print("  %7d  %s" % (size, group))
    if unwind:
        print("  of which unwind tables (.eh_frame): %s"
              % ", ".join("%s %d" % (group, size) for group, size in unwind.most_common()))
    print("largest objects:")
    for name, size in objects.most_common(12):
        print("  %7d  %s" % (size, name))
    if initialisers:
        sys.stderr.write("static constructors or C runtime initialisers are linked in, but the program's own "
                         "entry runs none of them:\n")
        for initialiser in initialisers:
            sys.stderr.write("  %s\n" % initialiser)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
