#!/usr/bin/env python3
"""Draws the demo application's images (resources/demo_app/images).

Run again after changing a picture; the files are committed, so builds need
no Python. Only the standard library is used.
"""
import math
import os
import struct
import sys
import zlib



def png(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def dib(width, height, pixel, with_mask):
    """A bottom-up 32-bit DIB; icons add an AND mask and a doubled height."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * (2 if with_mask else 1), 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for y in reversed(range(height)):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            pixels.extend((b, g, r, a))
    mask = bytearray()
    if with_mask:
        stride = ((width + 31) // 32) * 4
        for y in reversed(range(height)):
            row = bytearray(stride)
            for x in range(width):
                if pixel(x, y)[3] == 0:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask.extend(row)
    return header + bytes(pixels) + bytes(mask)


def bmp(width, height, pixel):
    body = dib(width, height, pixel, False)
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, 14 + 40) + body


def ico(sizes, pixel_for_size):
    images = [dib(s, s, pixel_for_size(s), True) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def gradient(c1, c2):
    def pixel(x, y):
        t = (x + y) % 256 / 255.0
        return bytes(int(a + (b - a) * t) for a, b in zip(c1, c2))
    return pixel


def photo(seed):
    def pixel(x, y):
        sky = y < 80 + 20 * math.sin((x + seed * 40) / 25.0)
        sun = (x - 40 - seed * 50) ** 2 + (y - 35) ** 2 < 300
        if sun:
            return bytes((250, 210, 60))
        if sky:
            return bytes((90 + seed * 30, 150, 230 - y))
        return bytes((40 + seed * 20, 120 + (x * y + seed) % 40, 50))
    return pixel


def logo(x, y):
    inside = (x - 30) ** 2 + (y - 30) ** 2 < 22 ** 2
    bar = 60 <= x <= 150 and (18 <= y <= 26 or 34 <= y <= 42)
    return bytes((200, 60, 40)) if inside else bytes((30, 60, 120)) if bar else bytes((245, 245, 240))


def tray(size):
    def pixel(x, y):
        c = (size - 1) / 2.0
        if (x - c) ** 2 + (y - c) ** 2 <= (size / 2.0) ** 2:
            return (20, 120, 200, 255)
        return (0, 0, 0, 0)
    return pixel


def region(x, y):
    # White background is outside the window; the dark rounded shape is the window.
    if (x - 100) ** 2 / 100.0 ** 2 + (y - 60) ** 2 / 60.0 ** 2 <= 1.0:
        return (30, 30, 60, 255)
    return (255, 255, 255, 255)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {
        "logo.png": png(160, 60, logo),
        "banner.png": png(480, 80, gradient((20, 40, 90), (90, 160, 220))),
        "photo_1.png": png(200, 150, photo(0)),
        "photo_2.png": png(200, 150, photo(1)),
        "photo_3.png": png(200, 150, photo(2)),
        "tray.ico": ico([16, 32], tray),
        "region.bmp": bmp(200, 120, region),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources", "demo_app", "images"))
