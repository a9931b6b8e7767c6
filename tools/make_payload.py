#!/usr/bin/env python3
"""Packs the installer's payload archive.

usage: make_payload.py --time EPOCH [--advzip PROGRAM] ARCHIVE NAME=FILE...

Each NAME=FILE adds FILE under the entry name NAME. licence.txt and licenza.txt are
stored (the licence page shows its bytes in place); every other entry is deflated
and then recompressed by advzip's zopfli (`advzip -z -4 -i 15`), which takes
about a fifth off zlib's best. 15 iterations is zopfli's own default;
advzip's is 5, about 290 bytes larger for this payload. advzip recompresses every entry of an archive, a
stored one too, so the deflated entries are packed and recompressed first and
the stored ones appended after them: the archive holds the deflated entries,
then the stored ones, each group in the order given.

Every entry carries the same time, EPOCH (seconds since 1970, the build's
SOURCE_DATE_EPOCH), so that the same files always give the same archive; the
installer gives the installed files that time. An MS-DOS time has no time
zone and counts seconds in twos: EPOCH is written as UTC, an odd second
rounded down.
"""
import datetime
import subprocess
import sys
import zipfile

# The range of an MS-DOS date.
FIRST_TIME = 315532800   # 1980-01-01 00:00:00 UTC
LAST_TIME = 4354819199   # 2107-12-31 23:59:59 UTC

STORED_NAMES = ("licence.txt", "licenza.txt")


def entry_time(text):
    if not text.isdigit() or not FIRST_TIME <= int(text) <= LAST_TIME:
        sys.exit(f"make_payload.py: the time {text!r} is not seconds since 1970 between 1980 and 2107")
    moment = datetime.datetime.fromtimestamp(int(text), tz=datetime.timezone.utc)
    return (moment.year, moment.month, moment.day, moment.hour, moment.minute, moment.second // 2 * 2)


def add_entries(archive, mode, entries, compress_type, time):
    with zipfile.ZipFile(archive, mode) as out:
        for name, path in entries:
            info = zipfile.ZipInfo(name, time)
            info.compress_type = compress_type
            info.external_attr = 0o644 << 16
            with open(path, "rb") as source:
                out.writestr(info, source.read(), compresslevel=9)


def main():
    arguments = sys.argv[1:]
    if len(arguments) < 3 or arguments[0] != "--time":
        sys.exit(__doc__.split("\n\n")[1])
    time = entry_time(arguments[1])
    arguments = arguments[2:]
    advzip = "advzip"
    if arguments[:1] == ["--advzip"]:
        advzip, arguments = arguments[1], arguments[2:]
    if not arguments:
        sys.exit(__doc__.split("\n\n")[1])
    archive = arguments[0]
    entries = [entry.split("=", 1) for entry in arguments[1:]]
    stored = [entry for entry in entries if entry[0] in STORED_NAMES]
    deflated = [entry for entry in entries if entry[0] not in STORED_NAMES]

    add_entries(archive, "w", deflated, zipfile.ZIP_DEFLATED, time)
    if deflated:
        subprocess.run([advzip, "-z", "-4", "-i", "15", "-q", archive], check=True)
    add_entries(archive, "a", stored, zipfile.ZIP_STORED, time)


if __name__ == "__main__":
    main()
