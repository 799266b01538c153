#!/usr/bin/env python3
"""Writes the renderer's six box-shadow pictures (white, alpha a soft round spot).

Usage: make_box_shadow.py OUTPUT_DIR. The alpha follows a table of the falloff, taken every
1/16 of the radius from the centre (255 at the centre, 0 from the radius on), interpolated with a
monotone cubic; each size is the same spot scaled down.
"""
import struct
import sys
import zlib

# Alpha every 1/16 of the radius outward from the centre; 0 at the radius and beyond.
FALLOFF = [255, 228, 202, 176, 152, 129, 108, 89, 72, 56, 43, 32, 23, 15, 9, 4, 0]


def slopes(values):
    """Fritsch-Carlson tangents: the curve never overshoots between table points."""
    n = len(values)
    delta = [values[i + 1] - values[i] for i in range(n - 1)]
    m = [0.0] * n
    m[0], m[-1] = delta[0], delta[-1]
    for i in range(1, n - 1):
        if delta[i - 1] * delta[i] <= 0:
            m[i] = 0.0
        else:
            m[i] = 2.0 / (1.0 / delta[i - 1] + 1.0 / delta[i])
    return m


TANGENTS = slopes(FALLOFF)


def alpha(d):
    """d: distance from the centre over the radius."""
    if d >= 1.0:
        return 0
    t = d * 16.0
    i = min(int(t), 15)
    f = t - i
    h00 = 2 * f ** 3 - 3 * f ** 2 + 1
    h10 = f ** 3 - 2 * f ** 2 + f
    h01 = -2 * f ** 3 + 3 * f ** 2
    h11 = f ** 3 - f ** 2
    v = h00 * FALLOFF[i] + h10 * TANGENTS[i] + h01 * FALLOFF[i + 1] + h11 * TANGENTS[i + 1]
    return max(0, min(255, int(round(v))))


def png(size):
    half = size / 2.0
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            d = ((x - half) ** 2 + (y - half) ** 2) ** 0.5 / half
            rows += bytes((255, 255, 255, alpha(d)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def main():
    out = sys.argv[1]
    for size in (256, 128, 64, 32, 16, 8):
        with open(f"{out}/{size}.png", "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
