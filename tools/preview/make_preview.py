#!/usr/bin/env python3
"""Draws the small picture that a narrow screensaver preview shows: a handful of translucent soap
bubbles with thin-film colours and window highlights, rising over a deep blue-green backdrop.
Writes a 152 x 112, 24-bit, bottom-up BMP without a colour table. Usage: make_preview.py OUT.bmp"""
import math
import struct
import sys

WIDTH, HEIGHT = 152, 112
SAMPLES = 4  # per axis, for smooth edges

# Bubbles as (centre x, centre y, radius, hue offset), in pixels with y growing downwards.
BUBBLES = (
    (38, 70, 24, 0.00),
    (98, 44, 30, 0.40),
    (128, 92, 13, 0.75),
    (66, 22, 11, 0.20),
    (16, 26, 8, 0.60),
    (118, 12, 7, 0.90),
)


def film_colour(t):
    """Thin-film interference hues, a smooth cycle through magenta, gold, green and blue."""
    return tuple(0.5 + 0.5 * math.cos(2 * math.pi * (t + phase)) for phase in (0.0, 0.33, 0.67))


def backdrop(x, y):
    """Dark teal at the bottom to a lighter blue at the top, with a soft glow upper left."""
    t = y / HEIGHT
    base = (0.05 + 0.10 * (1 - t), 0.18 + 0.22 * (1 - t), 0.30 + 0.35 * (1 - t))
    glow = max(0.0, 1.0 - math.hypot(x - 30, y - 10) / 90) ** 2 * 0.35
    return tuple(min(1.0, c + glow) for c in base)


def over(colour, alpha, below):
    return tuple(c * alpha + b * (1 - alpha) for c, b in zip(colour, below))


def shade(u, v):
    """Colour of the point (u, v) of the picture, sampled at sub-pixel positions."""
    colour = backdrop(u, v)
    for cx, cy, radius, hue in BUBBLES:
        d = math.hypot(u - cx, v - cy) / radius
        if d >= 1.0:
            continue
        angle = math.atan2(v - cy, u - cx)
        fr, fg, fb = film_colour(hue + 0.35 * d + angle / (2 * math.pi))
        film = (0.55 + 0.45 * fr, 0.6 + 0.4 * fg, 0.75 + 0.25 * fb)
        rim = d ** 6  # the film is seen edge-on at the rim: brighter and more opaque there
        colour = over(film, 0.15 + 0.7 * rim, colour)
        hx, hy = cx - 0.4 * radius, cy - 0.4 * radius
        h = math.hypot(u - hx, v - hy) / (0.25 * radius)
        if h < 1.0:
            colour = over((1.0, 1.0, 1.0), 0.9 * (1 - h * h), colour)
    return colour


def pixel(x, y):
    acc = [0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            c = shade(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
            for i in range(3):
                acc[i] += c[i]
    return tuple(max(0, min(255, round(255 * a / SAMPLES ** 2))) for a in acc)


def bmp_bytes():
    row_bytes = (WIDTH * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(HEIGHT)):  # bottom-up
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as out:
        out.write(bmp_bytes())


if __name__ == "__main__":
    main()
