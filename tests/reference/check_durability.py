#!/usr/bin/python3
"""Traces the helper encrypting a file under strace: the temporary file must be
flushed (fsync or fdatasync on its descriptor) before it is renamed over the
original, and the original must never be removed on its own. The same holds for
the area's metadata. Under Wine the rename happens in the wineserver: a running
server of the prefix is traced too (attached), a new one is a child of the trace.

Usage: check_durability.py WORK_FOLDER HELPER_EXE DLL
"""
import os
import re
import subprocess
import sys
import time

CALLS = "fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat"
TEMPORARY = re.compile(r"~brk[0-9a-f]{16}\.tmp")
DEADLINE = 120


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def server_pid(prefix):
    """The wineserver of the prefix: it works in a folder named server-DEV-INODE of the prefix."""
    info = os.stat(prefix)
    folder = "/server-%x-%x" % (info.st_dev, info.st_ino)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink("/proc/%s/cwd" % pid).endswith(folder):
                return int(pid)
        except OSError:
            pass
    return None


def attach(pid, log):
    tracer = subprocess.Popen(["strace", "-f", "-y", "-ttt", "-e", "trace=" + CALLS, "-o", log, "-p", str(pid)],
                              stderr=subprocess.PIPE, text=True)
    # strace says so on stderr once the server and its threads are held.
    line = tracer.stderr.readline()
    if "attached" not in line:
        tracer.kill()
        raise SystemExit("cannot trace the wineserver: " + line.strip())
    return tracer


def events(*logs):
    found = []
    for log in logs:
        if not os.path.exists(log):
            continue
        with open(log, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                match = re.match(r"\s*(?:\[pid\s+)?(\d+)\]?\s+(\d+\.\d+)\s+(\w+)\((.*)", line)
                if match:
                    found.append((float(match.group(2)), match.group(3), match.group(4)))
    return sorted(found)


def check(events_seen, target, failures):
    flushed = {}
    replaced = False
    for when, call, arguments in events_seen:
        names = TEMPORARY.findall(arguments)
        paths = re.findall(r'"([^"]*)"', arguments)
        if call in ("fsync", "fdatasync") and names:
            flushed.setdefault(names[0], when)
        elif call.startswith("rename") and names and len(paths) == 2 and paths[1].endswith(target):
            replaced = True
            if names[0] not in flushed:
                failures.append("%s replaced by %s, which was never flushed before" % (target, names[0]))
        elif call.startswith("unlink") and paths and paths[-1].endswith(target):
            failures.append("%s removed on its own before the replace: %s" % (target, arguments.strip()))
    if not replaced:
        failures.append("%s never replaced by a rename of a temporary file" % target)


def main(work, helper, dll):
    dll = wine_path(os.path.abspath(dll))
    os.makedirs(work, exist_ok=True)
    # A folder never used before: the library keeps a record of every area it made, outside the area.
    area = os.path.join(work, "area-%d-%d" % (os.getpid(), time.time_ns()))
    target = os.path.join(work, "traced.bin")
    with open(target, "wb") as plain:
        plain.write(os.urandom(3 * 65536 + 17))
    env = dict(os.environ, BRIMLOK_AREA_DIR=wine_path(area), BRIMLOK_JUNCTION_PATH=wine_path(work + "/link"))
    prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
    server_log, client_log = os.path.join(work, "server.trace"), os.path.join(work, "client.trace")
    for log in (server_log, client_log):
        if os.path.exists(log):
            os.remove(log)
    subprocess.run(["wine", helper, "create-area", dll], env=env, check=True, timeout=DEADLINE)
    pid = server_pid(prefix)
    tracer = attach(pid, server_log) if pid else None
    try:
        subprocess.run(["strace", "-f", "-y", "-ttt", "-e", "trace=" + CALLS, "-o", client_log, "wine", helper,
                        "encrypt", dll, wine_path(target)], env=env, check=True, timeout=DEADLINE)
    finally:
        if tracer:
            time.sleep(0.2)  # lets the server's last calls reach the log
            tracer.terminate()
            tracer.wait()
    seen = events(server_log, client_log)
    failures = []
    check(seen, "/traced.bin", failures)
    check(seen, "/area.brimlok", failures)
    for failure in failures:
        print("FAIL " + failure)
    print("%d calls traced, %d failures" % (len(seen), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
