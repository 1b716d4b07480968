"""Deterministic value noise for the picture generators. Lattice values come from an integer hash
rather than a random-number generator, whose stream may change between library versions; they are
blended with a quintic fade, so the noise is smooth. Periods make it tile."""
import numpy as np

M32 = 0xFFFFFFFF


def hash32(x):
    """A well-mixed 32-bit hash of each element of a uint32 array (wrapping arithmetic)."""
    x = x ^ (x >> np.uint32(16))
    x = x * np.uint32(0x7FEB352D)
    x = x ^ (x >> np.uint32(15))
    x = x * np.uint32(0x846CA68B)
    return x ^ (x >> np.uint32(16))


def lattice(seed, *cells):
    """Value in 0..1 at integer lattice points (int64 arrays of one shape)."""
    h = np.full(np.shape(cells[0]), seed & M32, dtype=np.uint32)
    for c in cells:
        h = hash32(h ^ (np.asarray(c, dtype=np.int64) & M32).astype(np.uint32))
    return h.astype(np.float64) / 4294967296.0


def _fade(t):
    return t * t * t * (t * (t * 6 - 15) + 10)


def value2(x, y, seed, period_x=None):
    """Smooth 2D value noise in 0..1; with period_x it repeats every period_x units along x."""
    x0 = np.floor(x)
    y0 = np.floor(y)
    fx = _fade(x - x0)
    fy = _fade(y - y0)
    ix = x0.astype(np.int64)
    iy = y0.astype(np.int64)
    ix1 = ix + 1
    if period_x is not None:
        ix = ix % period_x
        ix1 = ix1 % period_x
    v00 = lattice(seed, ix, iy)
    v10 = lattice(seed, ix1, iy)
    v01 = lattice(seed, ix, iy + 1)
    v11 = lattice(seed, ix1, iy + 1)
    top = v00 + (v10 - v00) * fx
    bottom = v01 + (v11 - v01) * fx
    return top + (bottom - top) * fy


def value3(x, y, z, seed):
    """Smooth 3D value noise in 0..1 (used on directions, so cube faces meet without seams)."""
    x0, y0, z0 = np.floor(x), np.floor(y), np.floor(z)
    fx, fy, fz = _fade(x - x0), _fade(y - y0), _fade(z - z0)
    ix, iy, iz = x0.astype(np.int64), y0.astype(np.int64), z0.astype(np.int64)
    result = 0.0
    for dz in (0, 1):
        wz = fz if dz else 1 - fz
        for dy in (0, 1):
            wy = fy if dy else 1 - fy
            for dx in (0, 1):
                wx = fx if dx else 1 - fx
                result = result + wx * wy * wz * lattice(seed, ix + dx, iy + dy, iz + dz)
    return result


def fbm2(x, y, seed, octaves, period_x=None, gain=0.5):
    """Sum of octaves of value2, normalised to 0..1; each octave doubles frequency (and period)."""
    total = 0.0
    weight = 1.0
    norm = 0.0
    for o in range(octaves):
        f = 2.0**o
        p = None if period_x is None else period_x * 2**o
        total = total + weight * value2(x * f, y * f, seed + 101 * o, p)
        norm += weight
        weight *= gain
    return total / norm


def fbm3(x, y, z, seed, octaves, gain=0.5):
    """Sum of octaves of value3, normalised to 0..1."""
    total = 0.0
    weight = 1.0
    norm = 0.0
    for o in range(octaves):
        f = 2.0**o
        total = total + weight * value3(x * f, y * f, z * f, seed + 101 * o)
        norm += weight
        weight *= gain
    return total / norm


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)
