#!/usr/bin/python3
"""Runs docs/reader.py on files the library wrote under the test key: each must
decrypt to its original bytes, and the tampered one must be refused; the
metadata sample's index must read back as the paths the helper listed."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "docs"))
import reader  # noqa: E402

TEST_KEY = b"brimlok-test-key-not-a-secret!!!"
TEST_AREA_ID = b"test-area-id-000"


def check(folder, name, failures):
    with open(os.path.join(folder, name), "rb") as plain_file:
        expected = plain_file.read()
    with open(os.path.join(folder, name + ".enc"), "rb") as encrypted_file:
        encrypted = encrypted_file.read()
    try:
        if reader.decrypt(TEST_KEY, TEST_AREA_ID, encrypted) != expected:
            failures.append("%s: wrong plaintext" % name)
    except reader.FormatError as error:
        failures.append("%s: refused: %s" % (name, error))


def check_refused(folder, name, failures):
    with open(os.path.join(folder, name), "rb") as encrypted_file:
        encrypted = encrypted_file.read()
    try:
        reader.decrypt(TEST_KEY, TEST_AREA_ID, encrypted)
        failures.append("%s: tampered file accepted" % name)
    except reader.FormatError:
        pass


SAMPLE_INDEX = ["C:\\data\\report.docx", "C:\\\u6570\u636e\\\u62a5\u544a.txt"]


def check_index(folder, failures):
    with open(os.path.join(folder, "area.brimlok"), "rb") as metadata_file:
        metadata = metadata_file.read()
    try:
        area_id, generation, paths = reader.read_index(TEST_KEY, metadata)
    except reader.FormatError as error:
        failures.append("area.brimlok: refused: %s" % error)
        return
    if area_id != TEST_AREA_ID or generation != 1 or paths != SAMPLE_INDEX:
        failures.append("area.brimlok: read %r, %d, %r" % (area_id, generation, paths))
    if "report".encode("utf-16-be") in metadata:
        failures.append("area.brimlok: an index path is readable without the key")
    tampered = bytearray(metadata)
    tampered[-40] ^= 1
    try:
        reader.read_index(TEST_KEY, bytes(tampered))
        failures.append("area.brimlok: tampered metadata accepted")
    except reader.FormatError:
        pass


def main(samples, golden):
    failures = []
    for name in ("empty.bin", "one-chunk.bin", "several.bin"):
        check(samples, name, failures)
    check(golden, "golden.txt", failures)
    check_refused(samples, "tampered.bin.enc", failures)
    check_index(samples, failures)
    for failure in failures:
        print("FAIL " + failure)
    print("%d checks, %d failed" % (6, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
