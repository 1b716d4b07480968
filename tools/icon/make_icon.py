#!/usr/bin/env python3
"""Draws the Quenbrel icon, a translucent soap bubble with a bright rim, a swirl of thin-film
colours and a window highlight, and writes it as a Windows .ico with 16, 24, 32, 48 and 256 pixel
images (32-bit BGRA with an AND mask). Usage: make_icon.py OUTPUT.ico"""
import math
import struct
import sys

SIZES = (16, 24, 32, 48, 256)


def film_colour(t):
    """Thin-film interference hues, a smooth cycle through magenta, gold, green and blue."""
    r = 0.5 + 0.5 * math.cos(2 * math.pi * (t + 0.00))
    g = 0.5 + 0.5 * math.cos(2 * math.pi * (t + 0.33))
    b = 0.5 + 0.5 * math.cos(2 * math.pi * (t + 0.67))
    return r, g, b


def pixel(size, x, y):
    """Premultiplied-free RGBA in 0..1 for the pixel centre (x, y) of an image `size` wide."""
    samples = 4
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(samples):
        for sx in range(samples):
            u = ((x + (sx + 0.5) / samples) / size) * 2 - 1
            v = ((y + (sy + 0.5) / samples) / size) * 2 - 1
            radius = 0.92
            d = math.hypot(u, v) / radius
            if d > 1.0:
                continue
            # Rim: the film is seen edge-on there, so it is brighter and more opaque.
            rim = d ** 6
            angle = math.atan2(v, u)
            swirl = 0.35 * d + angle / (2 * math.pi) + 0.15 * math.sin(3 * d + angle)
            fr, fg, fb = film_colour(swirl)
            base = (0.55 + 0.45 * fr, 0.6 + 0.4 * fg, 0.75 + 0.25 * fb)
            alpha = 0.25 + 0.75 * rim
            colour = [c * (0.55 + 0.45 * rim) for c in base]
            # Window highlight in the upper left, a small one lower right.
            for hx, hy, hr, strength in ((-0.38, -0.42, 0.22, 1.0), (0.42, 0.45, 0.09, 0.7)):
                h = math.hypot(u - hx, v - hy) / hr
                if h < 1.0:
                    w = strength * (1 - h * h)
                    colour = [c + (1 - c) * w for c in colour]
                    alpha = alpha + (1 - alpha) * w
            # Anti-aliased outline.
            edge = max(0.0, min(1.0, (1.0 - d) * size * radius / 2))
            a = alpha * edge
            for i in range(3):
                acc[i] += colour[i] * a
            acc[3] += a
    n = samples * samples
    a = acc[3] / n
    if a <= 0:
        return 0, 0, 0, 0
    return acc[0] / n / a, acc[1] / n / a, acc[2] / n / a, a


def image_entry(size):
    rows = []
    mask_rows = []
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):  # bottom-up, as DIBs are stored
        row = bytearray()
        mask = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = pixel(size, x, y)
            row += bytes((round(b * 255), round(g * 255), round(r * 255), round(a * 255)))
            if a < 0.5 / 255:
                mask[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
        mask_rows.append(bytes(mask))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b''.join(rows) + b''.join(mask_rows)


def main():
    images = [image_entry(s) for s in SIZES]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        dim = 0 if size >= 256 else size
        out += struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
