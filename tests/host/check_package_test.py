#!/usr/bin/env python3
"""Runs tools/check_package.py on good and bad archives made by zipfile.

usage: check_package_test.py CHECK_PACKAGE_PY
"""
import io
import os
import subprocess
import sys
import tempfile
import zipfile

ENTRY_TIME = (2026, 11, 2, 12, 0, 0)
LICENCE = b"Licence text\r\n"
DICTIONARY = b"abaco\nabate\n" * 50


class Unseekable(io.RawIOBase):
    """A write-only stream without seek or tell: zipfile then puts each
    entry's sizes and CRC in a data descriptor after its data."""

    def __init__(self, out):
        self.out = out

    def writable(self):
        return True

    def write(self, data):
        return self.out.write(data)


def zip_bytes(entries, seekable=True, force_zip64=False):
    """An archive of (name, data, method) entries."""
    buffer = io.BytesIO()
    target = buffer if seekable else Unseekable(buffer)
    with zipfile.ZipFile(target, "w") as out:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, ENTRY_TIME)
            info.compress_type = method
            with out.open(info, "w", force_zip64=force_zip64) as entry:
                entry.write(data)
    return bytearray(buffer.getvalue())


def product(licence_method=zipfile.ZIP_STORED, licence_name="licence.txt"):
    return [(licence_name, LICENCE, licence_method),
            ("Italian.dic", DICTIONARY, zipfile.ZIP_DEFLATED),
            ("Uninstall.exe", b"MZ" + bytes(100), zipfile.ZIP_STORED),
            ("licenza.txt", LICENCE, zipfile.ZIP_STORED)]


def central_at(data, index):
    at = int.from_bytes(data[data.rfind(b"PK\x05\x06") + 16:][:4], "little")
    for _ in range(index):
        at += 46 + sum(int.from_bytes(data[at + o:at + o + 2], "little") for o in (28, 30, 32))
    return at


def local_at(data, index):
    return int.from_bytes(data[central_at(data, index) + 42:][:4], "little")


def encrypted(data):
    data[central_at(data, 1) + 8] |= 1
    data[local_at(data, 1) + 6] |= 1
    return data


def local_size_changed(data):
    data[local_at(data, 2) + 22] ^= 1
    return data


# (what, archive bytes, expected exit code, texts expected in the message)
CASES = [
    ("the product's layout", zip_bytes(product()), 0, []),
    ("licence in capitals", zip_bytes(product(licence_name="LICENCE.TXT")), 0, []),
    ("data descriptor", zip_bytes(product(), seekable=False), 1,
     ["entry 'licence.txt'", "data descriptor (flag bit 3)", "entry 'Italian.dic'"]),
    ("deflated licence", zip_bytes(product(zipfile.ZIP_DEFLATED)), 1,
     ["entry 'licence.txt'", "method 8", "stored (method 0)"]),
    ("no licence", zip_bytes(product()[1:]), 1, ["entry 'licence.txt': missing"]),
    ("no Italian licence", zip_bytes(product()[:3]), 1, ["entry 'licenza.txt': missing"]),
    ("a deflated name the licence lookup takes first",
     zip_bytes([("licence.txt.bak", LICENCE, zipfile.ZIP_DEFLATED)] + product()), 1,
     ["entry 'licence.txt.bak'", "method 8"]),
    ("bzip2 entry", zip_bytes(product() + [("extra.bin", DICTIONARY, zipfile.ZIP_BZIP2)]), 1,
     ["entry 'extra.bin'", "compression method 12"]),
    ("encrypted entry", encrypted(zip_bytes(product())), 1, ["entry 'Italian.dic'", "encrypted (flag bit 0)"]),
    ("ZIP64 entries", zip_bytes(product(), force_zip64=True), 1, ["entry 'licence.txt'", "ZIP64"]),
    ("local size differs", local_size_changed(zip_bytes(product())), 1,
     ["entry 'Uninstall.exe'", "local uncompressed size"]),
    ("no end record", zip_bytes(product())[:-1], 1, ["no end of central directory record"]),
]


def main():
    check = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as directory:
        for number, (what, data, expected_code, texts) in enumerate(CASES):
            path = os.path.join(directory, "case%d.zip" % number)
            with open(path, "wb") as out:
                out.write(data)
            run = subprocess.run([sys.executable, check, path], capture_output=True, text=True)
            missing = [text for text in texts if text not in run.stderr]
            if run.returncode != expected_code or missing:
                failures += 1
                print("FAIL %s: exit %d (expected %d), missing %s\n%s"
                      % (what, run.returncode, expected_code, missing, run.stderr))
            else:
                print("ok   %s" % what)
    print("%d of %d cases passed" % (len(CASES) - failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
