#!/usr/bin/env python3
"""Writes the DAB picture's seed corpus: small pictures in the formats the image loader takes, sent as a
header report and data reports, and pictures whose header announces a huge bitmap."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "dab_picture")


def png(width, height, rows=None):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    if rows is None:
        rows = b"".join(b"\x00" + bytes((x * 40) & 0xFF for x in range(width * 3)) for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def bmp(width, height):
    row = (width * 3 + 3) // 4 * 4
    pixels = bytes(row * height)
    return (b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels)


def gif():
    return (b"GIF89a" + struct.pack("<HH", 2, 2) + b"\x80\x00\x00" + b"\x00\x00\x00\xff\xff\xff"
            + b"\x2c" + struct.pack("<HHHH", 0, 0, 2, 2) + b"\x00" + b"\x02\x02\x44\x01\x00" + b"\x3b")


def ppm(width, height):
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(width * height * 3)


def transfer(picture, piece=1000, announced=None):
    """A header report then data reports of at most `piece` bytes (see the target for the record layout)."""
    size = len(picture) if announced is None else announced
    out = bytes([0]) + struct.pack("<I", size)
    for i in range(0, len(picture), piece):
        chunk = picture[i:i + piece]
        n = len(chunk)
        out += bytes([1 | (0x80 if n >= 4096 else 0)]) + struct.pack("<I", n & 0xFFF) + chunk
    return out


# A picture that announces 20000 x 20000 pixels: its rows compress to almost nothing.
huge_rows = zlib.compress(b"\x00" * 60001, 9)
seeds = {
    "png_small": transfer(png(16, 12)),
    "bmp_small": transfer(bmp(9, 7), piece=50),
    "gif_small": transfer(gif()),
    "ppm_small": transfer(ppm(5, 4), piece=7),
    "png_announces_huge": transfer(png(20000, 20000, rows=b"\x00" * 60001)),
    "png_over_side_cap": transfer(png(3000, 2, rows=(b"\x00" + b"\x10" * 9000) * 2)),
    "restart_midway": transfer(png(8, 8))[:60] + transfer(bmp(4, 4)),
    "refused_size": bytes([2]) + struct.pack("<I", 0x0FFFFFFF) + transfer(png(4, 4)),
}
os.makedirs(HERE, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
