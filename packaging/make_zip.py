#!/usr/bin/env python3
"""Makes the release ZIP of one build: the console, the reference library, the
contract checker and the read-me, all in one folder with nothing else needed.
The read-me goes in as Windows text: UTF-8 with a byte-order mark and CRLF line
ends, so that any Notepad shows it right, with the project's version in place of
@VERSION@. The programs go in stripped; the build keeps its own files whole for
debugging. ZIPs of other versions for the same architecture are removed from the
output's folder, so that the scripts that pick the ZIP up find this one only.

    make_zip.py BUILD_DIR OUT.zip STRIP VERSION

STRIP is the toolchain's strip tool, or "-" for a compiler that leaves no
symbols in the image (MSVC keeps them in a .pdb): the programs then go in as
they are.
"""
import glob
import os
import subprocess
import sys
import tempfile
import zipfile

BOM = b"\xef\xbb\xbf"

CONTENTS = [
    ("TessavoMFCDemo.exe", "TessavoMFCDemo.exe"),
    ("libraries/reference/Brimlok.dll", "Brimlok.dll"),
    ("tools/brimlok-check/brimlok-check.exe", "brimlok-check.exe"),
]


def windows_text(path, version):
    with open(path, encoding="utf-8-sig") as source:
        text = source.read().replace("@VERSION@", version)
    return BOM + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def stripped(path, folder, strip):
    copy = os.path.join(folder, os.path.basename(path))
    subprocess.run([strip, "--strip-all", "-o", copy, path], check=True)
    return copy


def remove_other_versions(out):
    # TessavoMFCDemo-<version>-<arch>.zip
    prefix, _, arch = os.path.basename(out).rpartition("-")
    product = prefix.split("-")[0]
    for other in glob.glob(os.path.join(os.path.dirname(out) or ".", f"{product}-*-{arch}")):
        if os.path.abspath(other) != os.path.abspath(out):
            os.remove(other)


def main(build, out, strip, version):
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "README.txt")
    files = [(os.path.join(build, source), name) for source, name in CONTENTS] + [(readme, "README.txt")]
    missing = [path for path, _ in files if not os.path.isfile(path)]
    if missing:
        sys.exit("not built: " + ", ".join(missing))
    remove_other_versions(out)
    folder = os.path.splitext(os.path.basename(out))[0]
    with tempfile.TemporaryDirectory() as scratch, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for path, name in files:
            if path == readme:
                archive.writestr(f"{folder}/{name}", windows_text(path, version))
                continue
            if name.endswith((".exe", ".dll")) and strip != "-":
                path = stripped(path, scratch, strip)
            archive.write(path, f"{folder}/{name}")
    print(out)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
