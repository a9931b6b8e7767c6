#!/usr/bin/env python3
"""Runs tools/check_layers.py on small trees made here, each a README with
the layers' order and a few sources.

usage: check_layers_test.py CHECK_LAYERS_PY
"""
import os
import subprocess
import sys
import tempfile

ORDER = "## Layout\n\nThe layers, lowest first:\n\n    low < middle < top side\n\n## Next\n\n    not < this < one\n"


# (what, README text, {file: text}, expected exit code, texts expected in the message)
CASES = [
    ("includes of its own folder and of lower layers", ORDER,
     {"top/a.cpp": '#include "top/a.h"\n#include "middle/b.h"\n#include "low/c.h"\n#include <windows.h>\n',
      "middle/b.h": '#pragma once\n#include "low/c.h"\n', "low/c.h": "#pragma once\n",
      "side/d.rc": '#include "middle/b.h"\n#include "local.h"\n'}, 0, []),
    ("an include of a layer above", ORDER,
     {"low/c.cpp": '#include "low/c.h"\n\n#include "middle/b.h"\n', "middle/b.h": ""}, 1,
     ["low/c.cpp:3: low/ includes middle/, a layer above"]),
    ("an include two layers up, from a header", ORDER,
     {"low/c.h": '#pragma once\n  #  include "top/a.h"\n', "top/a.h": ""}, 1,
     ["low/c.h:2: low/ includes top/, a layer above"]),
    ("an include of a folder on the same level", ORDER,
     {"top/a.cpp": '#include "side/d.h"\n', "side/d.h": ""}, 1,
     ["top/a.cpp:1: top/ includes side/, the same layer"]),
    ("an include of a folder in no layer", ORDER,
     {"middle/b.cpp": '#include "tests/support.h"\n', "tests/support.h": ""}, 1,
     ["middle/b.cpp:1: includes tests/, which is in no layer"]),
    ("a folder in no layer includes what it likes", ORDER,
     {"tests/t.cpp": '#include "top/a.h"\n#include "low/c.h"\n', "top/a.h": "", "low/c.h": ""}, 0, []),
    ("an include that is commented out", ORDER,
     {"low/c.cpp": '// #include "top/a.h"\n', "top/a.h": ""}, 0, []),
    ("no order in the Layout section", "## Layout\n\nNo order here.\n\n## Next\n\n    low < top\n",
     {"low/c.cpp": '#include "top/a.h"\n', "top/a.h": ""}, 2, ["no line with the layers' order"]),
]


def make_tree(directory, readme, files):
    with open(os.path.join(directory, "README.md"), "w") as out:
        out.write(readme)
    for name, text in files.items():
        path = os.path.join(directory, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as out:
            out.write(text)


def main():
    check = sys.argv[1]
    failures = 0
    for what, readme, files, expected_code, texts in CASES:
        with tempfile.TemporaryDirectory() as directory:
            make_tree(directory, readme, files)
            run = subprocess.run([sys.executable, check, directory], capture_output=True, text=True)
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
