"""A still of bubbles over the background, drawn with the arithmetic of the bubble's pixel shader
(film texture, environment cube along R = 2 (N.V) N - V, highlight mask, edge alpha, blending of
the far half and then the near half). The waves, the projection and the flat polar caps are left
out: it shows how the four pictures work together, not the frame itself."""
import numpy as np
from PIL import Image

# Bubbles as (centre x, centre y, radius) in parts of the picture's width.
BUBBLES = ((0.30, 0.42, 0.17), (0.70, 0.30, 0.11), (0.66, 0.70, 0.14), (0.15, 0.80, 0.06))


def film_lookup(film, u, v):
    """Bilinear, clamped, as stage 0 samples the film texture."""
    h, w = film.shape[:2]
    x = np.clip(u * w - 0.5, 0, w - 1)
    y = np.clip(v * h - 0.5, 0, h - 1)
    x0, y0 = np.floor(x).astype(int), np.floor(y).astype(int)
    x1, y1 = np.minimum(x0 + 1, w - 1), np.minimum(y0 + 1, h - 1)
    fx, fy = (x - x0)[..., None], (y - y0)[..., None]
    top = film[y0, x0] * (1 - fx) + film[y0, x1] * fx
    bottom = film[y1, x0] * (1 - fx) + film[y1, x1] * fx
    return top * (1 - fy) + bottom * fy


def cube_lookup(faces, x, y, z):
    """Nearest texel along a direction, by Direct3D's major-axis table."""
    size = faces.shape[1]
    ax, ay, az = np.abs(x), np.abs(y), np.abs(z)
    face = np.where((ax >= ay) & (ax >= az), np.where(x > 0, 0, 1),
                    np.where(ay >= az, np.where(y > 0, 2, 3), np.where(z > 0, 4, 5)))
    major = np.choose(face, [ax, ax, ay, ay, az, az])
    sc = np.choose(face, [-z, z, x, x, x, -x])
    tc = np.choose(face, [-y, -y, z, -z, -y, -y])
    s = np.clip(((sc / major + 1) * 0.5 * size).astype(int), 0, size - 1)
    t = np.clip(((tc / major + 1) * 0.5 * size).astype(int), 0, size - 1)
    return faces[face, t, s]


def shade(film, faces, nx, ny, nz):
    """Colour and alpha of the pixel shader for outward normals N, the view vector along +z."""
    phi = np.arcsin(np.clip(nz, -1, 1))
    u = np.mod(np.arctan2(ny, nx), 2 * np.pi) / (2 * np.pi)
    v = np.clip(phi / np.pi + 0.5, 0.15, 0.85)  # the mesh's rows 3 to 17
    base = film_lookup(film, u, v)
    d = nz  # N.V with V = (0, 0, 1)
    env = cube_lookup(faces, 2 * d * nx, 2 * d * ny, 2 * d * nz - 1)
    m = np.clip(4 * (env[..., 3:4] ** 2 - 0.75), 0, 1)
    tint = np.clip(2 * base * env[..., :3], 0, 1)
    edge = 0.4 * (1 - np.abs(d)) + 0.1
    colour = m * env[..., :3] + (1 - m) * tint
    alpha = np.clip(edge[..., None] + m, 0, 1)
    return colour, alpha


def scene_preview(background, film, faces, width=384):
    """background: uint8 RGB square; film: uint8 RGB; faces: six uint8 RGBA faces."""
    backdrop = Image.fromarray(background).resize((width, width), Image.LANCZOS)
    picture = np.asarray(backdrop).astype(float) / 255
    film = film.astype(float) / 255
    faces = np.stack(faces).astype(float) / 255
    yy, xx = (np.mgrid[0:width, 0:width] + 0.5) / width
    for cx, cy, r in BUBBLES:
        x, y = (xx - cx) / r, -(yy - cy) / r
        inside = x * x + y * y < 1
        nx, ny = x[inside], y[inside]
        depth = np.sqrt(1 - nx * nx - ny * ny)
        for nz in (depth, -depth):  # far half first, then the near half
            colour, alpha = shade(film, faces, nx, ny, nz)
            picture[inside] = colour * alpha + picture[inside] * (1 - alpha)
    return np.clip(np.floor(picture * 255 + 0.5), 0, 255).astype(np.uint8)
