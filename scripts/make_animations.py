#!/usr/bin/env python3
"""Draws the busy animations the table viewer shows while a whole-table command runs
(copy.gif, seekany.gif, remove.gif, Delete.gif, seekin.gif) into data/animations/.
Plain animated GIFs, written without any imaging library."""
import os
import struct
import sys

W, H = 96, 64
PALETTE = [
    (255, 255, 255),  # 0 background
    (0, 0, 0),        # 1 outline
    (255, 230, 140),  # 2 folder
    (250, 250, 250),  # 3 sheet
    (120, 120, 120),  # 4 text lines
    (0, 90, 170),     # 5 blue
    (200, 30, 30),    # 6 red
    (150, 150, 150),  # 7 bin
]


def lzw(pixels, min_size=4):
    """Codes every pixel as a literal, clearing the table before it widens: a valid,
    uncompressed GIF stream."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    width = min_size + 1
    bits, nbits, out = 0, 0, bytearray()

    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    run = (1 << width) - (end + 1) - 1
    put(clear)
    for i, p in enumerate(pixels):
        if i and i % run == 0:
            put(clear)
        put(p)
    put(end)
    if nbits:
        out.append(bits & 0xFF)
    data = bytearray([min_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        data.append(len(chunk))
        data += chunk
    data.append(0)
    return bytes(data)


def gif(frames, delay=12):
    pal = PALETTE + [(0, 0, 0)] * (16 - len(PALETTE))
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", W, H, 0xF3, 0, 0))
    for r, g, b in pal:
        out += bytes([r, g, b])
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in frames:
        out += b"\x21\xF9\x04\x00" + struct.pack("<H", delay) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0)
        out += lzw([c for row in f for c in row])
    out += b"\x3B"
    return bytes(out)


def canvas():
    return [[0] * W for _ in range(H)]


def rect(c, x1, y1, x2, y2, fill, outline=1):
    for y in range(max(0, y1), min(H, y2 + 1)):
        for x in range(max(0, x1), min(W, x2 + 1)):
            edge = y in (y1, y2) or x in (x1, x2)
            c[y][x] = outline if edge and outline is not None else fill


def sheet(c, x, y):
    rect(c, x, y, x + 13, y + 17, 3)
    for k in range(4):
        rect(c, x + 3, y + 4 + 3 * k, x + 10, y + 4 + 3 * k, 4, None)


def folder(c, x, y):
    rect(c, x, y + 4, x + 23, y + 21, 2)
    rect(c, x, y, x + 9, y + 4, 2)


def glass(c, x, y):
    for dy in range(-7, 8):
        for dx in range(-7, 8):
            d = dx * dx + dy * dy
            if 30 <= d <= 49 and 0 <= y + dy < H and 0 <= x + dx < W:
                c[y + dy][x + dx] = 5
    for k in range(6):
        rect(c, x + 5 + k, y + 5 + k, x + 6 + k, y + 6 + k, 5, None)


def lines(c, x, y, n=5):
    for k in range(n):
        rect(c, x, y + 7 * k, x + 60, y + 7 * k + 2, 4, None)


def copy_frames():
    frames = []
    for i in range(10):
        c = canvas()
        folder(c, 4, 30)
        folder(c, 68, 30)
        t = i / 9
        x = int(12 + t * 62)
        y = int(28 - 20 * (1 - (2 * t - 1) ** 2))
        sheet(c, x, y)
        frames.append(c)
    return frames


def seek_frames(rows=5):
    frames = []
    for i in range(12):
        c = canvas()
        lines(c, 18, 12, rows)
        x = 22 + (i % 6) * 10
        y = 16 + (i // 6) * 14
        glass(c, x, y)
        frames.append(c)
    return frames


def remove_frames():
    frames = []
    for i in range(10):
        c = canvas()
        rect(c, 64, 34, 88, 60, 7)
        rect(c, 61, 31, 91, 34, 7)
        t = i / 9
        sheet(c, int(10 + t * 58), int(6 + t * t * 22))
        frames.append(c)
    return frames


def delete_frames():
    frames = []
    for i in range(8):
        c = canvas()
        lines(c, 18, 12)
        row = 12 + 7 * (i % 5)
        rect(c, 16, row - 2, 80, row + 4, 0 if i % 2 else 6, 6)
        for k in range(9):
            if i % 2 == 0:
                rect(c, 82 + k, row - 3 + k, 83 + k, row - 2 + k, 6, None)
                rect(c, 90 - k, row - 3 + k, 91 - k, row - 2 + k, 6, None)
        frames.append(c)
    return frames


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data",
                                                                  "animations")
    os.makedirs(target, exist_ok=True)
    for name, frames in (("copy.gif", copy_frames()), ("seekany.gif", seek_frames()),
                         ("remove.gif", remove_frames()), ("Delete.gif", delete_frames()),
                         ("seekin.gif", seek_frames(3))):
        with open(os.path.join(target, name), "wb") as f:
            f.write(gif(frames))


if __name__ == "__main__":
    main()
