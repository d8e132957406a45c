#!/usr/bin/env python3
"""Draws the console's icon: a padlock on a rounded blue tile.

Writes one .ico with the 13 images the console ships: 48, 32, 24 and 16 pixels
at 4 and at 8 bits per pixel, and 256, 48, 32, 24 and 16 pixels at 32 bits per
pixel, the 256-pixel image stored as PNG. Standard library only.
"""
import struct
import sys
import zlib


def rounded_box(x, y, left, top, right, bottom, radius):
    """Whether (x, y) lies inside a rectangle with rounded corners."""
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def shade(x, y):
    """Colour (r, g, b, a) of the artwork at (x, y) in the unit square."""
    # Shackle: a ring cut below its middle.
    dx, dy = x - 0.5, y - 0.40
    ring = 0.17 ** 2 <= dx * dx + dy * dy <= 0.25 ** 2
    if ring and y <= 0.45:
        return (224, 224, 232, 255)
    # Body of the lock with a keyhole.
    if rounded_box(x, y, 0.24, 0.43, 0.76, 0.84, 0.06):
        keyhole = ((x - 0.5) ** 2 + (y - 0.58) ** 2 <= 0.05 ** 2) or (abs(x - 0.5) <= 0.02 and 0.58 <= y <= 0.72)
        return (40, 40, 48, 255) if keyhole else (250, 196, 40, 255)
    # Tile behind it, lighter at the top.
    if rounded_box(x, y, 0.04, 0.04, 0.96, 0.96, 0.18):
        return (int(40 + 40 * (1 - y)), int(100 + 60 * (1 - y)), 210, 255)
    return (0, 0, 0, 0)


def render(size):
    """Rows of RGBA pixels, top row first, each pixel the average of 4x4 samples."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(4):
                for sx in range(4):
                    c = shade((px + (sx + 0.5) / 4) / size, (py + (sy + 0.5) / 4) / size)
                    for i in range(4):
                        acc[i] += c[i] * (c[3] / 255 if i < 3 else 1)
            alpha = acc[3] / 16
            if alpha > 0:
                row.append(tuple(int(acc[i] / 16 * 255 / alpha) for i in range(3)) + (int(alpha),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


VGA_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
CUBE_PALETTE = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
CUBE_PALETTE += [(i * 255 // 39, i * 255 // 39, i * 255 // 39) for i in range(40)]


def nearest(palette, colour):
    return min(range(len(palette)), key=lambda i: sum((palette[i][k] - colour[k]) ** 2 for k in range(3)))


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def and_mask(rows):
    """1 bit a pixel, bottom row first: set where the image is transparent."""
    out = b""
    for row in reversed(rows):
        bits = bytearray((len(row) + 7) // 8)
        for x, pixel in enumerate(row):
            if pixel[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += pad4(bytes(bits))
    return out


def bitmap_image(rows, bits):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, 0, 0, 0, 0, 0)
    if bits == 32:
        pixels = b"".join(
            pad4(b"".join(struct.pack("BBBB", p[2], p[1], p[0], p[3]) for p in row)) for row in reversed(rows))
        return header + pixels + and_mask(rows)
    palette = VGA_PALETTE if bits == 4 else CUBE_PALETTE
    table = b"".join(struct.pack("BBBB", c[2], c[1], c[0], 0) for c in palette)
    table += b"\0" * ((1 << bits) * 4 - len(table))
    pixels = b""
    for row in reversed(rows):
        indices = [nearest(palette, p) if p[3] >= 128 else 0 for p in row]
        if bits == 4:
            line = bytes((indices[i] << 4) | (indices[i + 1] if i + 1 < size else 0) for i in range(0, size, 2))
        else:
            line = bytes(indices)
        pixels += pad4(line)
    return header + table + pixels + and_mask(rows)


def png_image(rows):
    size = len(rows)
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(path):
    images = []  # (size, bits, data)
    cache = {}
    for bits in (4, 8):
        for size in (48, 32, 24, 16):
            rows = cache.setdefault(size, render(size))
            images.append((size, bits, bitmap_image(rows, bits)))
    images.append((256, 32, png_image(render(256))))
    for size in (48, 32, 24, 16):
        images.append((size, 32, bitmap_image(cache[size], 32)))

    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, bits, data in images:
        colours = 16 if bits == 4 else 0
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(data), offset + len(body))
        body += data
    with open(path, "wb") as out:
        out.write(directory + body)


if __name__ == "__main__":
    main(sys.argv[1])
