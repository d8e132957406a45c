#!/usr/bin/python3
"""An independent reader of the formats in docs/file-format.md: encrypted files
and the area's metadata (its generation and its encrypted index).

Written from that document alone, on python3-cryptography, to prove it is
complete. Usage: reader.py KEY_HEX AREA_ID_HEX ENCRYPTED [OUTPUT]
Exits 0 and writes the plaintext (to OUTPUT or stdout), or exits 1 with a reason.
reader.py index KEY_HEX area.brimlok prints the generation and the listed paths.
"""
import hmac
import hashlib
import sys

from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDFExpand

MAGIC = b"BRLKFILE"
AREA_MAGIC = b"BRLKAREA"
HEADER_SIZE = 96
TAG_SIZE = 16


class FormatError(Exception):
    pass


def derive(key, salt, info):
    prk = hmac.new(salt, key, hashlib.sha256).digest()
    return HKDFExpand(algorithm=hashes.SHA256(), length=32, info=info).derive(prk)


def nonce(index, last):
    return index.to_bytes(11, "big") + (b"\x01" if last else b"\x00")


def decrypt(key, area_id, data):
    if len(data) < 8 or data[:8] != MAGIC:
        raise FormatError("not an encrypted file")
    if len(data) < HEADER_SIZE:
        raise FormatError("truncated header")
    version = int.from_bytes(data[8:10], "big")
    algorithm = int.from_bytes(data[10:12], "big")
    chunk = int.from_bytes(data[12:16], "big")
    if version != 1 or algorithm != 1:
        raise FormatError("unsupported version or algorithm")
    if chunk < 4096 or chunk > 1048576 or chunk & (chunk - 1):
        raise FormatError("invalid chunk size")
    if data[16:32] != area_id:
        raise FormatError("file of another area")
    salt = data[32:64]
    payload_key = derive(key, salt, b"brimlok file v1 payload key")
    header_key = derive(key, salt, b"brimlok file v1 header key")
    expected = hmac.new(header_key, data[:64], hashlib.sha256).digest()
    if not hmac.compare_digest(expected, data[64:96]):
        raise FormatError("header MAC does not verify")

    aead = AESGCM(payload_key)
    plaintext = []
    offset, index = HEADER_SIZE, 0
    while True:
        stored = data[offset:offset + chunk + TAG_SIZE]
        if len(stored) < TAG_SIZE:
            raise FormatError("chunk %d incomplete" % index)
        offset += len(stored)
        last = offset == len(data)
        if last and len(stored) == TAG_SIZE and index > 0:
            raise FormatError("empty final chunk after others")
        try:
            plaintext.append(aead.decrypt(nonce(index, last), stored, None))
        except InvalidTag:
            raise FormatError("chunk %d does not authenticate" % index)
        if last:
            return b"".join(plaintext)
        index += 1


def read_index(key, data):
    """The metadata's area id, generation and index paths; FormatError when it does not check."""
    if len(data) < 40 or data[:8] != AREA_MAGIC:
        raise FormatError("not an area metadata file")
    if int.from_bytes(data[8:10], "big") != 2:
        raise FormatError("unsupported metadata version")
    area_id = data[12:28]
    generation = int.from_bytes(data[28:36], "big")
    sealed_length = int.from_bytes(data[36:40], "big")
    offset = 40 + sealed_length
    nonce = data[offset:offset + 12]
    index_length = int.from_bytes(data[offset + 12:offset + 16], "big")
    sealed_index = data[offset + 16:offset + 16 + index_length]
    mac_offset = offset + 16 + index_length
    if len(nonce) != 12 or len(sealed_index) != index_length or len(data) != mac_offset + 32:
        raise FormatError("metadata incomplete")
    mac_key = derive(key, area_id, b"brimlok area metadata v2")
    if not hmac.compare_digest(hmac.new(mac_key, data[:mac_offset], hashlib.sha256).digest(), data[mac_offset:]):
        raise FormatError("metadata MAC does not verify")
    try:
        plain = AESGCM(derive(key, area_id, b"brimlok area index v2")).decrypt(nonce, sealed_index, None)
    except InvalidTag:
        raise FormatError("index does not authenticate")
    count, at, paths = int.from_bytes(plain[:4], "big"), 4, []
    for _ in range(count):
        units = int.from_bytes(plain[at:at + 4], "big")
        paths.append(plain[at + 4:at + 4 + 2 * units].decode("utf-16-be"))
        at += 4 + 2 * units
    if at != len(plain):
        raise FormatError("index has trailing bytes")
    return area_id, generation, paths


def main(argv):
    if len(argv) == 4 and argv[1] == "index":
        with open(argv[3], "rb") as source:
            data = source.read()
        try:
            area_id, generation, paths = read_index(bytes.fromhex(argv[2]), data)
        except FormatError as error:
            print("refused: %s" % error, file=sys.stderr)
            return 1
        print("area %s, generation %d" % (area_id.hex(), generation))
        for path in paths:
            print(path)
        return 0
    if len(argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    key, area_id = bytes.fromhex(argv[1]), bytes.fromhex(argv[2])
    with open(argv[3], "rb") as source:
        data = source.read()
    try:
        plaintext = decrypt(key, area_id, data)
    except FormatError as error:
        print("refused: %s" % error, file=sys.stderr)
        return 1
    if len(argv) == 5:
        with open(argv[4], "wb") as target:
            target.write(plaintext)
    else:
        sys.stdout.buffer.write(plaintext)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
