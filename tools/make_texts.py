#!/usr/bin/env python3
"""Turns the texts of one program, one file per language, into the blobs
that the program carries as language-tagged TEXTS resources, and into the
header that numbers them.

    make_texts.py HEADER ENUM REFERENCE=BLOB [TRANSLATION=BLOB ...]

Each text file holds lines `Name = text`; a line that is empty or starts
with `#` is a comment. In a text, \\r, \\n, \\t and \\\\ stand for CR, LF,
tab and a backslash, and a trailing \\ continues the text on the next line
(its leading spaces dropped). The reference file (English) fixes the names
and their order; every translation must hold the same names, each once, with
the same printf conversions in the same order, since the program formats
them with the same arguments. A blob is each text in UTF-8 with its NUL, in
the reference's order.
"""
import re
import sys

CONVERSION = re.compile(r"%(?:%|[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|z|I64)?[diouxXcsp])")
ESCAPES = {"r": "\r", "n": "\n", "t": "\t", "\\": "\\"}


def fail(path, number, message):
    sys.exit(f"{path}:{number}: {message}")


def unescape(path, number, text):
    out = []
    i = 0
    while i < len(text):
        if text[i] == "\\":
            if i + 1 >= len(text) or text[i + 1] not in ESCAPES:
                fail(path, number, "unknown escape")
            out.append(ESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def read_texts(path):
    texts = {}
    order = []
    with open(path, encoding="utf-8") as source:
        lines = source.read().split("\n")
    pending = None
    for number, line in enumerate(lines, 1):
        line = line.rstrip("\r")
        if pending is not None:
            name, start, text = pending
            line = line.lstrip(" ")
            if line.endswith("\\") and not line.endswith("\\\\"):
                pending = (name, start, text + line[:-1])
                continue
            pending = None
            texts[name] = unescape(path, start, text + line)
            continue
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        match = re.fullmatch(r"([A-Za-z][A-Za-z0-9]*) =(?: (.*))?", line)
        if not match:
            fail(path, number, "expected `Name = text`")
        name, text = match.group(1), match.group(2) or ""
        if name in texts or (pending and pending[0] == name) or name in order:
            fail(path, number, f"{name} is given twice")
        order.append(name)
        if text.endswith("\\") and not text.endswith("\\\\"):
            pending = (name, number, text[:-1])
            continue
        texts[name] = unescape(path, number, text)
    if pending is not None:
        fail(path, pending[1], "the text continues past the end of the file")
    for name, text in texts.items():
        if "\0" in text:
            fail(path, 0, f"{name} holds a NUL")
    return order, texts


def blob(order, texts):
    return b"".join(texts[name].encode("utf-8") + b"\0" for name in order)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    header, enum = sys.argv[1], sys.argv[2]
    pairs = [argument.split("=", 1) for argument in sys.argv[3:]]
    reference_path, _ = pairs[0]
    order, reference = read_texts(reference_path)
    for path, output in pairs:
        names, texts = read_texts(path)
        if path != reference_path:
            missing = [name for name in order if name not in texts]
            extra = [name for name in names if name not in reference]
            if missing or extra:
                sys.exit(f"{path}: missing {missing}, not in {reference_path}: {extra}")
            for name in order:
                if CONVERSION.findall(texts[name]) != CONVERSION.findall(reference[name]):
                    sys.exit(f"{path}: {name} does not take the same arguments as in {reference_path}")
        with open(output, "wb") as out:
            out.write(blob(order, texts))
    with open(header, "w", encoding="utf-8") as out:
        out.write(f"// Written by tools/make_texts.py from {reference_path.rsplit('/', 1)[-1]}: the numbers of the\n")
        out.write("// texts, in the order of the TEXTS resource.\n#pragma once\n\n")
        out.write(f"enum {enum[0].upper() + enum[1:]} : unsigned char {{\n")
        for name in order:
            out.write(f"    Text{name},\n")
        out.write("};\n")


if __name__ == "__main__":
    main()
