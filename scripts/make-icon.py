#!/usr/bin/env python3
"""Draws the program's logo (assets/icon/icon.png): a green rounded square with a white leaf.

Plain Python with zlib, so it runs on a bare machine; 4x4 supersampling smooths the edges.
"""
import math
import struct
import sys
import zlib

SIZE = 256
SS = 4
TOP = (0x34, 0xD1, 0x7B)
BOTTOM = (0x17, 0x7A, 0x44)
WHITE = (0xFF, 0xFF, 0xFF)


def in_rounded_square(x, y):
    r = 0.24 * SIZE
    cx = min(max(x, r), SIZE - r)
    cy = min(max(y, r), SIZE - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def leaf_coords(x, y):
    # Leaf axis runs from bottom-left to top-right; u along it, v across it, centred.
    c = SIZE / 2
    dx, dy = x - c, y - c
    s = math.sqrt(0.5)
    u = (dx - dy) * s
    v = (dx + dy) * s
    return u, v


def in_leaf(x, y):
    u, v = leaf_coords(x, y)
    half = 0.34 * SIZE  # half the leaf's length
    width = 0.17 * SIZE  # half its width at the middle
    if abs(u) > half:
        return False
    # Lens shape: the width follows a circular arc through both tips.
    return abs(v) <= width * (1 - (u / half) ** 2) ** 0.8


def on_midrib(x, y):
    u, v = leaf_coords(x, y)
    return abs(v) < 0.018 * SIZE and -0.30 * SIZE < u < 0.26 * SIZE


def on_stem(x, y):
    u, v = leaf_coords(x, y)
    return abs(v) < 0.022 * SIZE and -0.42 * SIZE < u <= -0.30 * SIZE


def pixel(px, py):
    acc = [0.0, 0.0, 0.0, 0.0]
    for i in range(SS):
        for j in range(SS):
            x = px + (i + 0.5) / SS
            y = py + (j + 0.5) / SS
            if not in_rounded_square(x, y):
                continue
            t = y / SIZE
            colour = tuple(TOP[k] * (1 - t) + BOTTOM[k] * t for k in range(3))
            if (in_leaf(x, y) and not on_midrib(x, y)) or on_stem(x, y):
                colour = WHITE
            for k in range(3):
                acc[k] += colour[k]
            acc[3] += 255
    n = SS * SS
    covered = acc[3] / 255
    if covered == 0:
        return bytes(4)
    return bytes([round(acc[0] / covered), round(acc[1] / covered), round(acc[2] / covered), round(acc[3] / n)])


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path):
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)
        for x in range(SIZE):
            rows += pixel(x, y)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/icon/icon.png")
