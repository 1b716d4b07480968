"""Colour helpers shared by the picture generators: the sRGB transfer curve and the rounding of
float pictures to 8 bits with a small deterministic dither, which keeps smooth gradients from
banding."""
import numpy as np

from noise import lattice


def srgb_encode(linear):
    """Linear light (0..1) to sRGB-encoded values (0..1)."""
    c = np.clip(linear, 0.0, 1.0)
    return np.where(c <= 0.0031308, 12.92 * c, 1.055 * np.power(c, 1 / 2.4) - 0.055)


def to_bytes(encoded, seed, dither=True):
    """0..1 values (height x width x channels) to uint8, with a triangular dither of one step."""
    h, w = encoded.shape[:2]
    v = encoded * 255.0
    if dither:
        yy, xx = np.mgrid[0:h, 0:w]
        channels = encoded.shape[2] if encoded.ndim == 3 else 1
        noise = np.empty_like(v)
        for c in range(channels):
            a = lattice(seed + 2 * c, xx, yy)
            b = lattice(seed + 2 * c + 1, xx, yy)
            if encoded.ndim == 3:
                noise[..., c] = a - b
            else:
                noise = a - b
        v = v + noise
    return np.clip(np.floor(v + 0.5), 0, 255).astype(np.uint8)
