#!/usr/bin/env python3
"""Runs tools/make_texts.py on small text files made here: what a good pair
of languages becomes, and each mistake a translation can make.

usage: make_texts_test.py MAKE_TEXTS_PY
"""
import os
import subprocess
import sys
import tempfile

REFERENCE = (
    "# a comment\n"
    "\n"
    "Caption = Install\n"
    "Empty =\n"
    "Path = \"%s\" is too long: at most %u characters.\n"
    "Lines = one\\r\\ntwo\\tand a \\\\ backslash\n"
    "Long = first part \\\n"
    "    and the rest\n"
    "Cut = \"%.*s\" in %s\n"
)
TRANSLATION = (
    "Caption = Installazione\n"
    "Empty =\n"
    "Path = \"%s\" è troppo lungo: al massimo %u caratteri.\n"
    "Lines = uno\\r\\ndue\\te una \\\\ barra\n"
    "Long = prima parte \\\n"
    "    e il resto\n"
    "Cut = \"%.*s\" in %s\n"
)


def swap(text, old, new):
    assert old in text, old
    return text.replace(old, new)


# (what, reference, translation, exit code 0 or not, texts the error names)
CASES = [
    ("a translation with every name", REFERENCE, TRANSLATION, 0, []),
    ("a name missing", REFERENCE, swap(TRANSLATION, "Empty =\n", ""), 1, ["missing ['Empty']"]),
    ("a name the reference lacks", REFERENCE, TRANSLATION + "Extra = in più\n", 1, ["['Extra']"]),
    ("a conversion of another type", REFERENCE, swap(TRANSLATION, "massimo %u", "massimo %s"), 1,
     ["Path does not take the same arguments"]),
    ("the conversions in another order", REFERENCE,
     swap(TRANSLATION, "\"%s\" è troppo lungo: al massimo %u", "%u caratteri al massimo: \"%s\""), 1,
     ["Path does not take the same arguments"]),
    ("a conversion missing", REFERENCE, swap(TRANSLATION, "\"%s\" è", "è"), 1,
     ["Path does not take the same arguments"]),
    ("a precision argument dropped", REFERENCE, swap(TRANSLATION, "\"%.*s\" in", "\"%s\" in"), 1,
     ["Cut does not take the same arguments"]),
    ("a name given twice", REFERENCE, TRANSLATION + "Caption = Di nuovo\n", 1, ["Caption is given twice"]),
    ("an unknown escape", REFERENCE, swap(TRANSLATION, "\\te una", "\\xe una"), 1, ["unknown escape"]),
    ("a line that is no text", REFERENCE, TRANSLATION + "Nome senza uguale\n", 1, ["expected `Name = text`"]),
    ("a text continued past the end", REFERENCE, TRANSLATION + "Tail = sospeso \\", 1,
     ["continues past the end of the file"]),
]

# What the good pair gives: each text with its NUL, in the reference's order.
EXPECTED_BLOBS = [
    b"Install\0\0\"%s\" is too long: at most %u characters.\0one\r\ntwo\tand a \\ backslash\0"
    b"first part and the rest\0\"%.*s\" in %s\0",
    "Installazione\0\0\"%s\" è troppo lungo: al massimo %u caratteri.\0uno\r\ndue\te una \\ barra\0"
    "prima parte e il resto\0\"%.*s\" in %s\0".encode("utf-8"),
]
EXPECTED_NAMES = ["TextCaption", "TextEmpty", "TextPath", "TextLines", "TextLong", "TextCut"]


def run_case(make_texts, directory, reference, translation):
    paths = {}
    for name, text in (("en", reference), ("it", translation)):
        paths[name] = os.path.join(directory, "program.%s.txt" % name)
        with open(paths[name], "w", encoding="utf-8") as out:
            out.write(text)
    header = os.path.join(directory, "program_texts.h")
    blobs = [os.path.join(directory, "program.%s.bin" % name) for name in ("en", "it")]
    run = subprocess.run([sys.executable, make_texts, header, "programText",
                          paths["en"] + "=" + blobs[0], paths["it"] + "=" + blobs[1]],
                         capture_output=True, text=True)
    return run, header, blobs


def check_outputs(header, blobs):
    problems = []
    for path, expected in zip(blobs, EXPECTED_BLOBS):
        with open(path, "rb") as blob:
            data = blob.read()
        if data != expected:
            problems.append("%s: %r, expected %r" % (os.path.basename(path), data, expected))
    with open(header, encoding="utf-8") as text:
        enum = text.read()
    names = [line.strip().rstrip(",") for line in enum.splitlines() if line.startswith("    Text")]
    if names != EXPECTED_NAMES or "enum ProgramText : unsigned char" not in enum:
        problems.append("header: %s" % enum)
    return problems


def main():
    make_texts = sys.argv[1]
    failures = 0
    for what, reference, translation, expected_code, texts in CASES:
        with tempfile.TemporaryDirectory() as directory:
            run, header, blobs = run_case(make_texts, directory, reference, translation)
            message = run.stderr + run.stdout
            problems = [text for text in texts if text not in message]
            if (run.returncode == 0) != (expected_code == 0):
                problems.append("exit %d" % run.returncode)
            elif expected_code == 0:
                problems += check_outputs(header, blobs)
        if problems:
            failures += 1
            print("FAIL %s: %s\n%s" % (what, problems, message))
        else:
            print("ok   %s" % what)
    print("%d of %d cases passed" % (len(CASES) - failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
