"""The default background (resource 114): a 1024 x 1024 underwater light field, calm and deep,
for translucent bubbles to rise through.

Daylight enters at the top through a rippled surface: a bright, shimmering band up there, soft
shafts of light fanning down from it and fading with depth, slow clouds of suspended matter and a
few out-of-focus motes. The lower middle, where the caption sits, stays dark. Everything is
computed in linear light and encoded to sRGB at the end."""
import numpy as np

import noise

SIZE = 1024

# Water colour by depth (0 at the top, 1 at the bottom), linear light.
DEPTH_STOPS = (
    (0.00, (0.090, 0.420, 0.520)),
    (0.30, (0.020, 0.150, 0.260)),
    (0.65, (0.004, 0.040, 0.100)),
    (1.00, (0.001, 0.010, 0.036)),
)
LIGHT_SOURCE = (0.40, -0.55)  # where the shafts converge, above the picture (x, y in 0..1)
SHAFT_COLOUR = np.array((0.40, 0.85, 0.90))
MOTES = 160


def depth_colour(y):
    stops = np.array([s[0] for s in DEPTH_STOPS])
    colours = np.array([s[1] for s in DEPTH_STOPS])
    return np.stack([np.interp(y, stops, colours[:, c]) for c in range(3)], axis=-1)


def light_shafts(x, y):
    """Rays from the light source: a pattern over the angle, slowly drifting with distance."""
    sx, sy = LIGHT_SOURCE
    dx, dy = x - sx, y - sy
    distance = np.hypot(dx, dy)
    angle = np.arctan2(dx, dy)  # 0 straight down
    rays = noise.fbm2(angle * 22.0, distance * 1.6, 41, 3)
    rays = noise.smoothstep(0.45, 0.85, rays) ** 1.5
    cone = np.exp(-((angle / 0.55) ** 2))
    fade = np.exp(-3.2 * np.clip(y, 0.0, None)) * noise.smoothstep(-0.02, 0.06, y)
    return rays * cone * fade


def surface_shimmer(x, y):
    """Caustic network just below the surface: ridges of warped noise, strongest at the top."""
    wx = noise.fbm2(x * 6, y * 6, 51, 3)
    ridge = 1.0 - np.abs(2.0 * noise.fbm2(x * 9 + 1.5 * wx, y * 22, 52, 3) - 1.0)
    return ridge**6 * np.exp(-y / 0.07)


def suspended_matter(x, y):
    """Slow, soft variations of the water's brightness."""
    return noise.fbm2(x * 3.0, y * 3.0, 61, 5)


def motes(image, seed=71):
    """Small out-of-focus motes lit from above, dimmer and fewer with depth."""
    size = image.shape[0]
    index = np.arange(MOTES)
    px = noise.lattice(seed, index) * size
    py = noise.lattice(seed + 1, index) ** 1.4 * size
    radius = 1.5 + 5.0 * noise.lattice(seed + 2, index) ** 3
    strength = 0.05 + 0.10 * noise.lattice(seed + 3, index)
    for cx, cy, r, s in zip(px, py, radius, strength):
        s *= np.exp(-2.5 * cy / size)
        reach = int(np.ceil(3 * r))
        x0, x1 = max(0, int(cx) - reach), min(size, int(cx) + reach + 1)
        y0, y1 = max(0, int(cy) - reach), min(size, int(cy) + reach + 1)
        yy, xx = np.mgrid[y0:y1, x0:x1] + 0.5
        blob = s * np.exp(-((xx - cx) ** 2 + (yy - cy) ** 2) / (2 * r * r))
        image[y0:y1, x0:x1] += blob[..., None] * SHAFT_COLOUR


def background_linear(size=SIZE):
    """The picture in linear light, height x width x 3."""
    y, x = (np.mgrid[0:size, 0:size] + 0.5) / size
    image = depth_colour(y)
    image *= (0.75 + 0.5 * suspended_matter(x, y))[..., None]
    image += (0.22 * light_shafts(x, y))[..., None] * SHAFT_COLOUR
    image += (0.35 * surface_shimmer(x, y))[..., None] * np.array((0.6, 0.95, 1.0))
    glow = np.exp(-(((x - LIGHT_SOURCE[0]) / 0.35) ** 2) - (y / 0.18) ** 2)
    image += (0.25 * glow)[..., None] * np.array((0.5, 0.9, 1.0))
    motes(image)
    vignette = 1.0 - 0.35 * (np.hypot(x - 0.5, y - 0.45) / 0.7) ** 2
    return image * vignette[..., None]
