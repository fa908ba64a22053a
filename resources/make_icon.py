#!/usr/bin/env python3
"""Draws the program's icon and writes it as a Windows .ico file.

The picture: a blue rounded square with a white letter M and an amber bar
under it, the plate that presses a file together. Each image is drawn at
its own size (64 x 64 and 48 x 48, 32 bits per pixel with alpha) by
sampling every pixel 4 x 4 times against the shapes below, so the edges are
smooth without any imaging library.

Usage: make_icon.py OUTPUT.ico
"""
import math
import struct
import sys

SIZES = (64, 48)
SAMPLES = 4

BACKGROUND_TOP = (0x3B, 0x82, 0xD0)
BACKGROUND_BOTTOM = (0x1A, 0x4E, 0x8A)
LETTER = (0xFF, 0xFF, 0xFF)
PLATE = (0xF6, 0xAD, 0x55)

# Shapes in a unit square, y growing downwards.
CORNER_INSET = 0.03
CORNER_RADIUS = 0.2
STROKE_HALF_WIDTH = 0.068
LETTER_STROKES = (
    ((0.27, 0.24), (0.27, 0.66)),
    ((0.27, 0.24), (0.50, 0.50)),
    ((0.50, 0.50), (0.73, 0.24)),
    ((0.73, 0.24), (0.73, 0.66)),
)
PLATE_STROKE = ((0.26, 0.80), (0.74, 0.80))
PLATE_HALF_WIDTH = 0.045


def in_rounded_square(x, y):
    lo, hi = CORNER_INSET + CORNER_RADIUS, 1 - CORNER_INSET - CORNER_RADIUS
    if not (CORNER_INSET <= x <= 1 - CORNER_INSET and CORNER_INSET <= y <= 1 - CORNER_INSET):
        return False
    cx, cy = min(max(x, lo), hi), min(max(y, lo), hi)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER_RADIUS ** 2


def distance_to_segment(x, y, segment):
    (ax, ay), (bx, by) = segment
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def colour_at(x, y):
    """The straight (not premultiplied) RGBA of the picture at one point."""
    if not in_rounded_square(x, y):
        return (0, 0, 0, 0)
    if any(distance_to_segment(x, y, s) <= STROKE_HALF_WIDTH for s in LETTER_STROKES):
        return LETTER + (255,)
    if distance_to_segment(x, y, PLATE_STROKE) <= PLATE_HALF_WIDTH:
        return PLATE + (255,)
    top, bottom = BACKGROUND_TOP, BACKGROUND_BOTTOM
    return tuple(round(t + (b - t) * y) for t, b in zip(top, bottom)) + (255,)


def draw(size):
    """Rows of RGBA pixels, top row first."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    cr, cg, cb, ca = colour_at(x, y)
                    r, g, b, a = r + cr * ca, g + cg * ca, b + cb * ca, a + ca
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a),
                            round(a / (SAMPLES * SAMPLES))))
        rows.append(row)
    return rows


def icon_image(size):
    """One image of an .ico: BITMAPINFOHEADER, BGRA pixels and AND mask,
    both bottom row first; the header's height counts both halves."""
    rows = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    mask_row_bytes = ((size + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for px, (r, g, b, a) in enumerate(row):
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[px // 8] |= 0x80 >> (px % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def icon_file(sizes):
    images = [icon_image(size) for size in sizes]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, image in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                               len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(images)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(icon_file(SIZES))


if __name__ == "__main__":
    main()
