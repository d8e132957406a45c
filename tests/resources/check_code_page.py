#!/usr/bin/env python3
"""Every resource script says its own code page: compiled as if the system's
were Windows-1252, each comes out byte for byte as compiled as UTF-8. Without
the script's #pragma code_page, a resource compiler that is not told otherwise
(MSVC's rc.exe, windres without -c) reads the Chinese texts wrongly.

    check_code_page.py WINDRES INCLUDE_DIR... -- SCRIPT...
"""
import subprocess
import sys
import tempfile


def compiled(windres, includes, script, code_page, out):
    command = [windres, "-c", code_page, "-O", "coff", "-o", out, script]
    for folder in includes:
        command[1:1] = ["-I", folder]
    subprocess.run(command, check=True)
    with open(out, "rb") as result:
        return result.read()


def main(arguments):
    split = arguments.index("--")
    windres, includes, scripts = arguments[0], arguments[1:split], arguments[split + 1:]
    failed = []
    with tempfile.TemporaryDirectory() as scratch:
        for script in scripts:
            utf8 = compiled(windres, includes, script, "65001", scratch + "/utf8.res")
            ansi = compiled(windres, includes, script, "1252", scratch + "/ansi.res")
            if utf8 != ansi:
                failed.append(script)
    for script in failed:
        print("depends on the compiler's code page (no #pragma code_page(65001)):", script)
    print(f"{len(scripts) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
