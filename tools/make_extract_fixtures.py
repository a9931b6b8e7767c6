#!/usr/bin/env python3
"""Makes the archives that the extraction tests read.

usage: make_extract_fixtures.py OUTDIR

Writes into OUTDIR:
- entries.zip: sound entries, stored and deflated, each with its own time;
- damaged.zip: entries whose local header or data was changed afterwards
  (the central directory is left as zipfile wrote it: the reader takes
  sizes, CRC-32 and method from the local header);
- NAME.raw for every entry: the bytes that the entry holds before damage.

The times and names here are repeated in tests/extract_test.cpp.
"""
import os
import random
import struct
import sys
import zipfile


def words(seed, size):
    """Compressible text that is not trivial: random words of a small vocabulary."""
    rng = random.Random(seed)
    vocabulary = [
        "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
        for _ in range(700)
    ]
    out = bytearray()
    while len(out) < size:
        out += rng.choice(vocabulary).encode() + rng.choice([b" ", b" ", b" ", b", ", b".\r\n"])
    return bytes(out[:size])


def noise(seed, size):
    rng = random.Random(seed)
    return bytes(rng.getrandbits(8) for _ in range(size))


# name, method, time, contents
SOUND = [
    ("stored.txt", zipfile.ZIP_STORED, (2024, 5, 17, 13, 45, 30), words(1, 1500)),
    ("deflated.bin", zipfile.ZIP_DEFLATED, (2019, 12, 31, 23, 59, 58), words(2, 200000) + noise(3, 40000)),
    ("empty.txt", zipfile.ZIP_STORED, (2001, 2, 3, 4, 5, 6), b""),
    ("small.txt", zipfile.ZIP_DEFLATED, (1999, 7, 1, 0, 0, 0), b"A short licence text.\r\n"),
    ("Italian.dic", zipfile.ZIP_STORED, (2026, 11, 2, 12, 0, 0), words(4, 5000)),
]

DAMAGED = [
    ("truncated.bin", zipfile.ZIP_DEFLATED, words(5, 300000)),
    ("badcrc-stored.txt", zipfile.ZIP_STORED, words(6, 3000)),
    ("badcrc-deflated.bin", zipfile.ZIP_DEFLATED, words(7, 70000)),
    ("longer.bin", zipfile.ZIP_DEFLATED, words(8, 50000)),
    ("overrun.txt", zipfile.ZIP_STORED, words(9, 800)),
    ("badblock.bin", zipfile.ZIP_DEFLATED, words(10, 5000)),
]
DAMAGED_TIME = (2020, 1, 1, 10, 0, 0)


def write_zip(path, entries):
    with zipfile.ZipFile(path, "w") as out:
        for name, method, when, contents in entries:
            info = zipfile.ZipInfo(name, when)
            info.compress_type = method
            info.external_attr = 0o644 << 16
            out.writestr(info, contents)


def damage(path):
    data = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(path) as archive:
        offsets = {info.filename: info.header_offset for info in archive.infolist()}

    def field(name, offset, fmt):
        return offsets[name] + offset, fmt

    def get(name, offset, fmt):
        at = offsets[name] + offset
        return struct.unpack_from(fmt, data, at)[0]

    def put(name, offset, fmt, value):
        struct.pack_into(fmt, data, offsets[name] + offset, value)

    def data_start(name):
        return offsets[name] + 30 + get(name, 26, "<H") + get(name, 28, "<H")

    # Compressed data cut to a third: inflate runs out of input.
    put("truncated.bin", 18, "<I", get("truncated.bin", 18, "<I") // 3)
    # One byte of stored data changed: the CRC-32 no longer matches.
    data[data_start("badcrc-stored.txt") + 100] ^= 0x20
    # The local CRC-32 changed; the data is sound.
    put("badcrc-deflated.bin", 14, "<I", get("badcrc-deflated.bin", 14, "<I") ^ 0x00010000)
    # More bytes declared than the stream holds: it ends early.
    put("longer.bin", 22, "<I", get("longer.bin", 22, "<I") + 40000)
    # Stored sizes 10 bytes too large: the data runs into the next header.
    put("overrun.txt", 18, "<I", get("overrun.txt", 18, "<I") + 10)
    put("overrun.txt", 22, "<I", get("overrun.txt", 22, "<I") + 10)
    # First block of type 3, which deflate does not have.
    data[data_start("badblock.bin")] = 0xFF
    open(path, "wb").write(bytes(data))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_zip(os.path.join(out, "entries.zip"), SOUND)
    write_zip(os.path.join(out, "damaged.zip"), [(n, m, DAMAGED_TIME, c) for n, m, c in DAMAGED])
    damage(os.path.join(out, "damaged.zip"))
    for name, _, _, contents in SOUND:
        open(os.path.join(out, name + ".raw"), "wb").write(contents)
    for name, _, contents in DAMAGED:
        open(os.path.join(out, name + ".raw"), "wb").write(contents)


if __name__ == "__main__":
    main()
