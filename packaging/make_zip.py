#!/usr/bin/env python3
"""Makes the release ZIP of one build: the console, the reference library, the
contract checker and the read-me, all in one folder with nothing else needed.
The read-me goes in as Windows text: UTF-8 with a byte-order mark and CRLF line
ends, so that any Notepad shows it right.

    make_zip.py BUILD_DIR OUT.zip
"""
import os
import sys
import zipfile

BOM = b"\xef\xbb\xbf"

CONTENTS = [
    ("TessavoMFCDemo.exe", "TessavoMFCDemo.exe"),
    ("libraries/reference/Brimlok.dll", "Brimlok.dll"),
    ("tools/brimlok-check/brimlok-check.exe", "brimlok-check.exe"),
]


def windows_text(path):
    with open(path, encoding="utf-8-sig") as source:
        text = source.read()
    return BOM + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def main(build, out):
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "README.txt")
    files = [(os.path.join(build, source), name) for source, name in CONTENTS] + [(readme, "README.txt")]
    missing = [path for path, _ in files if not os.path.isfile(path)]
    if missing:
        sys.exit("not built: " + ", ".join(missing))
    folder = os.path.splitext(os.path.basename(out))[0]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for path, name in files:
            if path == readme:
                archive.writestr(f"{folder}/{name}", windows_text(path))
            else:
                archive.write(path, f"{folder}/{name}")
    print(out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
