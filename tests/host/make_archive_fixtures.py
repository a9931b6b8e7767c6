#!/usr/bin/env python3
"""Writes the archives that the archive reader's host tests start from.

usage: make_archive_fixtures.py DIRECTORY

Every archive is made by Python's zipfile with fixed times, so the same
script always gives the same bytes. The tests make their damaged variants
from these by small byte edits.

- plain.zip: the entries below, in this order, no archive comment.
- comment.zip: the same entries followed by an archive comment.
- extra.zip: the same entries, each with a local extra field of 117 bytes
  and a central one of 17 bytes.
"""
import os
import sys
import zipfile

ENTRY_TIME = (2026, 11, 2, 12, 0, 0)

# (name, data, method). Names are ASCII; the tests patch in bytes 128-255.
ENTRIES = [
    ("licence.txt", b"Licence: you may use this dictionary.\r\n", zipfile.ZIP_STORED),
    ("Italian.dic", b"abaco\nabate\nabbaino\n" * 20, zipfile.ZIP_STORED),
    ("Uninstall.exe", b"MZ" + bytes(range(256)), zipfile.ZIP_STORED),
    ("docs/readme.txt", b"read me", zipfile.ZIP_STORED),
    ("docs\\notes.txt", b"notes", zipfile.ZIP_STORED),
    ("twice.txt", b"first", zipfile.ZIP_STORED),
    ("TWICE.TXT", b"second", zipfile.ZIP_STORED),
    ("high-@@.txt", b"high bytes", zipfile.ZIP_STORED),
    ("deflated.txt", b"deflate me " * 40, zipfile.ZIP_DEFLATED),
    ("empty.txt", b"", zipfile.ZIP_STORED),
]

COMMENT = b"An archive comment that the end record scan must run back past."

# An extra block of an id no reader knows: id, length, then filler bytes.
def extra_block(total):
    body = total - 4
    return (0x6666).to_bytes(2, "little") + body.to_bytes(2, "little") + b"\xAA" * body


class LongLocalExtra(zipfile.ZipInfo):
    """Writes a longer extra field into the local header than into the
    central one, as some packers do."""

    def FileHeader(self, zip64=None):
        central = self.extra
        self.extra = extra_block(117)
        try:
            return super().FileHeader(zip64)
        finally:
            self.extra = central


def write_archive(path, info_type=zipfile.ZipInfo, central_extra=b"", comment=b""):
    with zipfile.ZipFile(path, "w") as out:
        for name, data, method in ENTRIES:
            info = info_type(name, ENTRY_TIME)
            info.compress_type = method
            info.external_attr = 0o644 << 16
            info.extra = central_extra
            out.writestr(info, data)
        out.comment = comment


def main():
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    write_archive(os.path.join(directory, "plain.zip"))
    write_archive(os.path.join(directory, "comment.zip"), comment=COMMENT)
    write_archive(os.path.join(directory, "extra.zip"), LongLocalExtra, extra_block(17))


if __name__ == "__main__":
    main()
