#!/usr/bin/env python3
"""Writes the seed corpus of the archive fuzzer (tests/host/fuzz_corpus/).

usage: make_fuzz_corpus.py DIRECTORY

A few tiny archives made by Python's zipfile with fixed times, so the same
script always gives the same bytes.
"""
import os
import sys
import zipfile

ENTRY_TIME = (2026, 11, 2, 12, 0, 0)

SEEDS = {
    "empty.zip": ([], b""),
    "one_stored.zip": ([("licence.txt", b"Licence text\r\n", zipfile.ZIP_STORED)], b""),
    "one_deflated.zip": ([("Italian.dic", b"abaco\nabate\n" * 8, zipfile.ZIP_DEFLATED)], b""),
    "paths_and_comment.zip": ([
        ("docs/readme.txt", b"read me", zipfile.ZIP_STORED),
        ("docs\\notes.txt", b"notes", zipfile.ZIP_STORED),
        ("twice.txt", b"1", zipfile.ZIP_STORED),
        ("TWICE.TXT", b"2", zipfile.ZIP_STORED),
    ], b"comment"),
    "extra_field.zip": ([("Uninstall.exe", b"MZ\x90\x00", zipfile.ZIP_STORED)], b""),
}


def main():
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    for file_name, (entries, comment) in SEEDS.items():
        with zipfile.ZipFile(os.path.join(directory, file_name), "w") as out:
            for name, data, method in entries:
                info = zipfile.ZipInfo(name, ENTRY_TIME)
                info.compress_type = method
                if file_name == "extra_field.zip":
                    info.extra = b"\x66\x66\x04\x00" + b"\xAA" * 4
                out.writestr(info, data)
            out.comment = comment


if __name__ == "__main__":
    main()
