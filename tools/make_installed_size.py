#!/usr/bin/env python3
"""Writes the installed size of the payload archive's installed entries.

usage: make_installed_size.py ARCHIVE HEADER ENTRY...

HEADER gets one line, #define PACKAGE_INSTALLED_KIB N: the ENTRY files'
uncompressed sizes together in KiB, rounded up, which the installer stores as
the program list's EstimatedSize. The header is rewritten only when the
figure changes, so that an unchanged one starts no new compile.
"""
import sys
import zipfile


def main():
    archive, header, entries = sys.argv[1], sys.argv[2], sys.argv[3:]
    with zipfile.ZipFile(archive) as package:
        size = sum(package.getinfo(name).file_size for name in entries)
    text = "// Written by tools/make_installed_size.py from the payload archive.\n"
    text += "#define PACKAGE_INSTALLED_KIB %d\n" % ((size + 1023) // 1024)
    try:
        with open(header) as old:
            if old.read() == text:
                return
    except OSError:
        pass
    with open(header, "w") as out:
        out.write(text)


if __name__ == "__main__":
    main()
