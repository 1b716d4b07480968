#!/usr/bin/env python3
"""Writes the picture files that the creation tests carry as module resources.

picture.bmp  8 x 4, 24 bits, left half red, right half blue (a bitmap resource and a file)
cube.dds     six 8 x 8 DXT5 faces, one solid colour each, one level
caption.dds  512 x 128 A8R8G8B8 with 10 levels, level n a solid colour (the scene's caption shape)
envcube.dds  six 256 x 256 DXT5 faces, one level (the scene's environment cube shape)
empty.bin    no bytes
"""
import struct
import sys
from pathlib import Path

FACE_COLOURS = [0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFFFF00FF]
LEVEL_COLOURS = [0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF808080]


def bmp24(width, height, pixel):
    row_bytes = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):  # bottom-up
        row = bytearray()
        for x in range(width):
            rgb = pixel(x, y)
            row += bytes((rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF))
        rows.append(bytes(row.ljust(row_bytes, b"\0")))
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 0, 0, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data


def dds_header(width, height, levels, cube, pixel_format):
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000  # caps, height, width, pixel format, levels
    caps2 = 0xFE00 if cube else 0  # cube map and all six faces
    return (b"DDS " + struct.pack("<7I", 124, flags, height, width, 0, 0, levels) + b"\0" * 44 +
            pixel_format + struct.pack("<5I", 0x1000, caps2, 0, 0, 0))


def dxt5(width, height, faces):
    pixel_format = struct.pack("<2I4s5I", 32, 0x4, b"DXT5", 0, 0, 0, 0, 0)
    out = bytearray(dds_header(width, height, 1, faces == 6, pixel_format))
    blocks = ((width + 3) // 4) * ((height + 3) // 4)
    for face in range(faces):
        argb = FACE_COLOURS[face]
        alpha = argb >> 24
        r, g, b = (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF
        c565 = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
        # Both alpha end points the alpha and all indices 0; both colour end points the colour.
        block = bytes((alpha, alpha)) + b"\0" * 6 + struct.pack("<HHI", c565, c565, 0)
        out += block * blocks
    return bytes(out)


def argb_levels(width, height, levels):
    pixel_format = struct.pack("<2I4s5I", 32, 0x41, b"\0\0\0\0", 32, 0xFF0000, 0xFF00, 0xFF,
                               0xFF000000)
    out = bytearray(dds_header(width, height, levels, False, pixel_format))
    for level in range(levels):
        out += struct.pack("<I", LEVEL_COLOURS[level % 5]) * (width * height)
        width, height = max(width // 2, 1), max(height // 2, 1)
    return bytes(out)


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    halves = lambda x, y: 0xFF0000 if x < 4 else 0x0000FF
    (folder / "picture.bmp").write_bytes(bmp24(8, 4, halves))
    (folder / "cube.dds").write_bytes(dxt5(8, 8, 6))
    (folder / "caption.dds").write_bytes(argb_levels(512, 128, 10))
    (folder / "envcube.dds").write_bytes(dxt5(256, 256, 6))
    (folder / "empty.bin").write_bytes(b"")


if __name__ == "__main__":
    main(sys.argv[1])
