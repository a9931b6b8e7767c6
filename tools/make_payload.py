#!/usr/bin/env python3
"""Packs the installer's payload archive.

usage: make_payload.py ARCHIVE NAME=FILE...

Each NAME=FILE adds FILE under the entry name NAME, stored without
compression, in the order given. Every entry carries the same fixed time, so
that the same files always give the same archive.
"""
import sys
import zipfile

ENTRY_TIME = (2026, 11, 2, 12, 0, 0)


def main():
    archive, entries = sys.argv[1], sys.argv[2:]
    with zipfile.ZipFile(archive, "w") as out:
        for entry in entries:
            name, path = entry.split("=", 1)
            info = zipfile.ZipInfo(name, ENTRY_TIME)
            info.compress_type = zipfile.ZIP_STORED
            info.external_attr = 0o644 << 16
            with open(path, "rb") as source:
                out.writestr(info, source.read())


if __name__ == "__main__":
    main()
