"""Writes the DDS container for uncompressed A8R8G8B8 pictures with mip levels."""
import struct

DDSD_CAPS, DDSD_HEIGHT, DDSD_WIDTH, DDSD_PITCH = 0x1, 0x2, 0x4, 0x8
DDSD_PIXELFORMAT, DDSD_MIPMAPCOUNT = 0x1000, 0x20000
DDPF_ALPHAPIXELS, DDPF_RGB = 0x1, 0x40
DDSCAPS_COMPLEX, DDSCAPS_TEXTURE, DDSCAPS_MIPMAP = 0x8, 0x1000, 0x400000


def argb_texture(levels):
    """DDS bytes of a texture whose levels are uint8 arrays (height x width x 4, B G R A)."""
    height, width = levels[0].shape[:2]
    flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT
    pixel_format = struct.pack(
        "<8I", 32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32,
        0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000,
    )
    header = struct.pack("<7I", 124, flags, height, width, width * 4, 0, len(levels))
    header += b"\0" * 44 + pixel_format
    header += struct.pack("<5I", DDSCAPS_COMPLEX | DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0, 0)
    assert len(header) == 124
    return b"DDS " + header + b"".join(level.tobytes() for level in levels)
