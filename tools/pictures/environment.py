"""The environment cube (resource 174): what the bubbles reflect, six 256 x 256 faces.

A summer lake under a blue sky with soft clouds: the sun high behind the viewer to the upper
left, distant hills on the horizon, and the water below mirroring the sky with the sun's glitter.
Every texel is computed from its direction alone, so neighbouring faces meet without seams.

The cube is stored point-mirrored: the texel along d shows what lies along -d. The bubble's vertex
shader hands the pixel shader R = 2 (N.V) N - V with V pointing from the surface away from the
eye, which is the opposite of the mirror direction; stored this way, a bubble shows the sky at its
top and the sun at its upper left, as a real one would.

The alpha marks highlights for the bubble's pixel shader, which shows the surround unfiltered
where alpha exceeds about 0.866: it stays at most 0.8 everywhere except on the sun and its glitter,
where alpha = sqrt(0.75 + h / 4) gives the shader's mask exactly the wanted strength h."""
import numpy as np

import noise

FACE = 256
# Direct3D's face order +X, -X, +Y, -Y, +Z, -Z; the direction of face texel (s, t), both in -1..1
# with t growing downwards.
FACE_DIRECTIONS = (
    lambda s, t: (np.ones_like(s), -t, -s),
    lambda s, t: (-np.ones_like(s), -t, s),
    lambda s, t: (s, np.ones_like(s), t),
    lambda s, t: (s, -np.ones_like(s), -t),
    lambda s, t: (s, -t, np.ones_like(s)),
    lambda s, t: (-s, -t, -np.ones_like(s)),
)
SUN = np.array((-0.50, 0.58, -0.64))
SUN = SUN / np.linalg.norm(SUN)
GLITTER = SUN * np.array((1.0, -1.0, 1.0))
BASE_ALPHA_LIMIT = 0.8


def face_directions(face, size=FACE):
    t, s = (np.mgrid[0:size, 0:size] + 0.5) * (2.0 / size) - 1.0
    x, y, z = FACE_DIRECTIONS[face](s, t)
    length = np.sqrt(x * x + y * y + z * z)
    return x / length, y / length, z / length


def angle_to(direction, x, y, z):
    return np.arccos(np.clip(x * direction[0] + y * direction[1] + z * direction[2], -1.0, 1.0))


def sky(x, y, z):
    """Deep blue overhead, pale at the horizon, soft clouds, brighter towards the sun."""
    up = np.clip(y, 0.0, 1.0)
    zenith = np.array((0.16, 0.36, 0.80))
    horizon = np.array((0.72, 0.83, 0.93))
    colour = horizon + (zenith - horizon) * (up**0.45)[..., None]
    sun_angle = angle_to(SUN, x, y, z)
    colour += (0.35 * np.exp(-sun_angle / 0.35))[..., None] * np.array((1.0, 0.92, 0.75))
    # Clouds on a dome: project directions onto a plane above, so they flatten near the horizon.
    h = np.maximum(y, 0.02)
    cx, cz = x / (h + 0.25), z / (h + 0.25)
    density = noise.fbm2(cx * 0.8 + 7.0, cz * 0.8 + 3.0, 81, 5)
    cover = noise.smoothstep(0.42, 0.68, density) * noise.smoothstep(0.0, 0.12, y)
    lit = np.array((0.97, 0.96, 0.94)) + (0.15 * np.exp(-sun_angle / 0.5))[..., None]
    return colour + (lit - colour) * (0.85 * cover)[..., None]


def hills(x, z):
    """Height of the distant hills above the horizon (as the sine of elevation) by azimuth."""
    azimuth = np.arctan2(x, z)
    ridge = noise.fbm2((azimuth + np.pi) / (2 * np.pi) * 12.0, 0.5, 91, 4, period_x=12)
    return 0.015 + 0.09 * ridge**2


def scene_colour(x, y, z):
    """Colour along a direction; below the horizon the water mirrors the sky."""
    above = sky(x, np.abs(y), z)
    depth = np.clip(-y, 0.0, 1.0)
    fresnel = 0.08 + 0.55 * (1.0 - depth) ** 5
    ripple = noise.fbm2(x / (depth + 0.05) * 4.0, z / (depth + 0.05) * 4.0, 95, 3)
    water = np.array((0.05, 0.17, 0.22)) + above * (fresnel * (0.8 + 0.4 * ripple))[..., None]
    colour = np.where((y >= 0)[..., None], above, water)
    ridge = hills(x, z)
    texture = noise.value3(x * 40, y * 40, z * 40, 97)
    hill_colour = np.array((0.22, 0.34, 0.30)) + 0.10 * texture[..., None]
    on_hill = noise.smoothstep(0.004, -0.004, y - ridge) * noise.smoothstep(-0.01, 0.0, y)
    return colour + (hill_colour - colour) * on_hill[..., None]


def highlights(x, y, z):
    """Mask strength h (0..1) and added brightness of the sun and of its glitter on the water."""
    sun_angle = angle_to(SUN, x, y, z)
    sun_h = noise.smoothstep(0.14, 0.05, sun_angle)
    sun_light = 2.5 * np.exp(-((sun_angle / 0.11) ** 2))
    # The glitter stretches along the vertical, broken by the ripples.
    gx = np.arctan2(x, z) - np.arctan2(GLITTER[0], GLITTER[2])
    gy = np.arcsin(np.clip(y, -1, 1)) - np.arcsin(GLITTER[1])
    spread = np.sqrt((gx / 0.07) ** 2 + (gy / 0.16) ** 2)
    sparkle = noise.value3(x * 90, y * 90, z * 90, 99)
    glitter_h = noise.smoothstep(1.0, 0.45, spread) * noise.smoothstep(0.35, 0.55, sparkle)
    glitter_light = 1.6 * np.exp(-(spread**2)) * (0.5 + sparkle)
    h = np.maximum(sun_h, 0.85 * glitter_h)
    return h, sun_light + glitter_light * (y < 0)


def face_rgba(face, size=FACE):
    """One face as floats (height x width x 4), colour in sRGB-encoded 0..1, straight alpha."""
    x, y, z = face_directions(face, size)
    x, y, z = -x, -y, -z  # point-mirrored, see above
    linear = scene_colour(x, y, z)
    h, light = highlights(x, y, z)
    linear = linear + light[..., None] * np.array((1.0, 0.97, 0.9))
    encoded = np.clip(linear, 0.0, 1.0) ** (1 / 2.2)
    luminance = encoded @ np.array((0.2126, 0.7152, 0.0722))
    base_alpha = BASE_ALPHA_LIMIT * np.clip(luminance, 0.0, 1.0)
    alpha = np.where(h > 0, np.sqrt(0.75 + 0.25 * h), base_alpha)
    return np.concatenate([encoded, alpha[..., None]], axis=-1)
