#!/usr/bin/env python3
"""Checks that the payload archive stays inside what the installer reads.

usage: check_package.py ARCHIVE

The installer reads its payload in place and trusts each entry's local
header: it never looks at the flags, never reads a trailing data
descriptor, never decrypts and knows no ZIP64. So the build stops here,
naming the entry and the problem, unless
- every entry carries its CRC-32 and sizes in its local header, equal to
  those of the central directory (no data descriptor, flag bit 3);
- no entry is encrypted (flag bit 0);
- nothing is ZIP64: no 0xFFFFFFFF size or offset, no ZIP64 extra field, no
  ZIP64 end record, no multi-disk archive;
- every entry is stored (method 0) or deflated (method 8);
- the entries that the installer's licence page finds for `licence.txt` and
  `licenza.txt` (the licence in English and in Italian) are present and
  stored (the page shows the bytes as they are).
Exit code 0 when the archive passes, 1 with the problems listed otherwise.
"""
import struct
import sys

END_SIGNATURE = b"PK\x05\x06"
ZIP64_END_SIGNATURE = b"PK\x06\x06"
ZIP64_LOCATOR_SIGNATURE = b"PK\x06\x07"
CENTRAL_SIGNATURE = b"PK\x01\x02"
LOCAL_SIGNATURE = b"PK\x03\x04"
ZIP64_EXTRA_ID = 0x0001
ALL_ONES = 0xFFFFFFFF

FLAG_ENCRYPTED = 0x0001
FLAG_DATA_DESCRIPTOR = 0x0008

LICENCE_NAMES = ("licence.txt", "licenza.txt")


def extra_ids(extra):
    """The header ids of the blocks of an extra field."""
    ids = []
    at = 0
    while at + 4 <= len(extra):
        block_id, length = struct.unpack_from("<HH", extra, at)
        ids.append(block_id)
        at += 4 + length
    return ids


def fold(byte):
    """The installer's name rule: ASCII letters ignore case, / equals \\."""
    if ord("a") <= byte <= ord("z"):
        return byte - 32
    if byte == ord("/"):
        return ord("\\")
    return byte


def installer_matches(wanted, stored):
    """True when the installer's lookup of `wanted` takes `stored`: equal,
    or `wanted` a leading part of it, under the name rule."""
    return len(wanted) <= len(stored) and all(
        fold(w) == fold(s) for w, s in zip(wanted, stored))


def read_entries(data, problems):
    """The central directory's entries as dicts; problems of the archive as
    a whole are appended to `problems`."""
    end = data.rfind(END_SIGNATURE)
    if end < 0 or len(data) - end < 22:
        problems.append("no end of central directory record")
        return []
    (disk, directory_disk, disk_entries, total_entries, directory_size,
     directory_offset) = struct.unpack_from("<HHHHII", data, end + 4)
    if ZIP64_LOCATOR_SIGNATURE in data[max(0, end - 20):end] or ZIP64_END_SIGNATURE in data[directory_offset:end]:
        problems.append("ZIP64 end of central directory record")
    if disk != 0 or directory_disk != 0 or disk_entries != total_entries:
        problems.append("multi-disk archive")
    if ALL_ONES in (directory_size, directory_offset) or 0xFFFF in (disk_entries, total_entries):
        problems.append("ZIP64 values in the end of central directory record")
        return []

    entries = []
    at = directory_offset
    while data[at:at + 4] == CENTRAL_SIGNATURE and at + 46 <= len(data):
        (flags, method, crc, compressed, uncompressed, name_length, extra_length,
         comment_length, local_offset) = struct.unpack_from("<4xHH4xIIIHHH8xI", data, at + 4)
        name = data[at + 46:at + 46 + name_length]
        extra = data[at + 46 + name_length:at + 46 + name_length + extra_length]
        entries.append(dict(name=name, flags=flags, method=method, crc=crc, compressed=compressed,
                            uncompressed=uncompressed, local_offset=local_offset, extra=extra))
        at += 46 + name_length + extra_length + comment_length
    if len(entries) != total_entries:
        problems.append("the central directory holds %d readable headers, the end record counts %d"
                        % (len(entries), total_entries))
    return entries


def check_entry(data, entry):
    """The problems of one entry, as texts."""
    problems = []
    if entry["flags"] & FLAG_ENCRYPTED:
        problems.append("encrypted (flag bit 0)")
    if entry["flags"] & FLAG_DATA_DESCRIPTOR:
        problems.append("sizes and CRC in a data descriptor (flag bit 3)")
    if entry["method"] not in (0, 8):
        problems.append("compression method %d (only 0, stored, and 8, deflated, are read)" % entry["method"])
    if ALL_ONES in (entry["compressed"], entry["uncompressed"], entry["local_offset"]):
        problems.append("ZIP64 size or offset (0xFFFFFFFF) in the central directory")
    if ZIP64_EXTRA_ID in extra_ids(entry["extra"]):
        problems.append("ZIP64 extra field in the central directory")

    at = entry["local_offset"]
    if at + 30 > len(data) or data[at:at + 4] != LOCAL_SIGNATURE:
        problems.append("no local header at offset %d" % at)
        return problems
    (flags, method, crc, compressed, uncompressed, name_length,
     extra_length) = struct.unpack_from("<2xHH4xIIIHH", data, at + 4)
    local_extra = data[at + 30 + name_length:at + 30 + name_length + extra_length]
    if flags & FLAG_ENCRYPTED and not entry["flags"] & FLAG_ENCRYPTED:
        problems.append("encrypted in the local header (flag bit 0)")
    if flags & FLAG_DATA_DESCRIPTOR and not entry["flags"] & FLAG_DATA_DESCRIPTOR:
        problems.append("data descriptor flag (bit 3) in the local header")
    if ZIP64_EXTRA_ID in extra_ids(local_extra):
        problems.append("ZIP64 extra field in the local header")
    if ALL_ONES in (compressed, uncompressed):
        problems.append("ZIP64 size (0xFFFFFFFF) in the local header")
        return problems
    for field, local, central in (("compression method", method, entry["method"]),
                                  ("CRC-32", crc, entry["crc"]),
                                  ("compressed size", compressed, entry["compressed"]),
                                  ("uncompressed size", uncompressed, entry["uncompressed"])):
        if local != central:
            problems.append("local %s %d differs from the central directory's %d" % (field, local, central))
    if method == 0 and compressed != uncompressed:
        problems.append("stored with compressed size %d but uncompressed size %d" % (compressed, uncompressed))
    data_end = at + 30 + name_length + extra_length + compressed
    if data_end > len(data):
        problems.append("data runs %d bytes past the end of the archive" % (data_end - len(data)))
    return problems


def check_archive(path):
    """All problems of the archive at `path`, as texts."""
    with open(path, "rb") as source:
        data = source.read()
    problems = []
    entries = read_entries(data, problems)
    for entry in entries:
        shown = entry["name"].decode("latin-1")
        problems += ["entry '%s': %s" % (shown, problem) for problem in check_entry(data, entry)]

    for name in LICENCE_NAMES:
        wanted = name.encode("ascii")
        licence = next((e for e in entries if installer_matches(wanted, e["name"])), None)
        if licence is None:
            problems.append("entry '%s': missing (the licence page shows its text)" % name)
        elif licence["method"] != 0:
            problems.append("entry '%s': compression method %d; the licence page needs it stored (method 0)"
                            % (licence["name"].decode("latin-1"), licence["method"]))
    return problems


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: check_package.py ARCHIVE\n")
        return 2
    path = sys.argv[1]
    problems = check_archive(path)
    for problem in problems:
        sys.stderr.write("%s: %s\n" % (path, problem))
    if problems:
        sys.stderr.write("%s: the installer cannot read this payload archive\n" % path)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
