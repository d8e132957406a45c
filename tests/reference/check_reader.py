#!/usr/bin/python3
"""Runs docs/reader.py on files the library wrote under the test key: each must
decrypt to its original bytes, and the tampered one must be refused."""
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


def main(samples, golden):
    failures = []
    for name in ("empty.bin", "one-chunk.bin", "several.bin"):
        check(samples, name, failures)
    check(golden, "golden.txt", failures)
    check_refused(samples, "tampered.bin.enc", failures)
    for failure in failures:
        print("FAIL " + failure)
    print("%d passed, %d failed" % (5 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
