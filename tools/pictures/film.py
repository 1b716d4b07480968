"""The soap-film colours (resource 173): a 256 x 256 picture of thin-film interference.

Each texel holds the colour that a soap film (refractive index 1.33, in air, seen at normal
incidence, lit by daylight) reflects at one thickness. The thickness varies over the picture as
swirling, domain-warped noise, so the colours form curved bands, as on a real bubble; towards the
poles of the mesh (v near 0.15 and 0.85, the last rows it uses) the swirls give way to rings.
The bubble mesh maps u around its axis and v from pole to pole, with clamped addressing: the
picture repeats exactly from its right edge to its left, so the seam of the mesh does not show."""
import numpy as np

import noise

SIZE = 256
FILM_INDEX = 1.33

# CIE 1931 2-degree colour matching functions, as the piecewise-Gaussian fit of Wyman, Sloan and
# Shirley (2013): (weight, centre nm, width below, width above) per lobe.
CMF_LOBES = {
    "x": ((1.056, 599.8, 37.9, 31.0), (0.362, 442.0, 16.0, 26.7), (-0.065, 501.1, 20.4, 26.2)),
    "y": ((0.821, 568.8, 46.9, 40.5), (0.286, 530.9, 16.3, 31.1)),
    "z": ((1.217, 437.0, 11.8, 36.0), (0.681, 459.0, 26.0, 13.8)),
}
XYZ_TO_LINEAR_SRGB = np.array(
    [[3.2406, -1.5372, -0.4986], [-0.9689, 1.8758, 0.0415], [0.0557, -0.2040, 1.0570]]
)


def colour_matching(wavelengths):
    out = []
    for key in "xyz":
        total = np.zeros_like(wavelengths)
        for weight, centre, below, above in CMF_LOBES[key]:
            width = np.where(wavelengths < centre, below, above)
            total += weight * np.exp(-0.5 * ((wavelengths - centre) / width) ** 2)
        out.append(total)
    return np.stack(out, axis=1)


def daylight(wavelengths):
    """Relative power per wavelength of a black body at 6504 K, a stand-in for daylight."""
    h, c, k = 6.62607015e-34, 2.99792458e8, 1.380649e-23
    lam = wavelengths * 1e-9
    return 1.0 / (lam**5 * (np.exp(h * c / (lam * k * 6504.0)) - 1.0))


def film_reflectance(thickness_nm, wavelengths):
    """Reflectance of a free film in air with all internal reflections (the Airy sum)."""
    r = (1.0 - FILM_INDEX) / (1.0 + FILM_INDEX)
    phase = 4.0 * np.pi * FILM_INDEX * thickness_nm[..., None] / wavelengths
    cos_phase = np.cos(phase)
    r2 = r * r
    return 2.0 * r2 * (1.0 - cos_phase) / (1.0 + r2 * r2 - 2.0 * r2 * cos_phase)


def film_colour_table(thickness_nm):
    """Linear sRGB colour reflected by films of the given thicknesses, white-balanced so that a
    perfect mirror would be (1, 1, 1)."""
    wavelengths = np.arange(380.0, 781.0, 5.0)
    weights = colour_matching(wavelengths) * daylight(wavelengths)[:, None]
    white = XYZ_TO_LINEAR_SRGB @ weights.sum(axis=0)
    xyz = film_reflectance(thickness_nm, wavelengths) @ weights
    return (xyz @ XYZ_TO_LINEAR_SRGB.T) / white


def into_gamut(rgb):
    """Brings out-of-gamut colours in by mixing with the grey of equal luminance (keeps hue)."""
    luminance = rgb @ np.array([0.2126, 0.7152, 0.0722])
    luminance = np.clip(luminance, 0.0, None)[..., None]
    low = rgb.min(axis=-1, keepdims=True)
    t = np.where(low < 0, luminance / np.maximum(luminance - low, 1e-9), 1.0)
    rgb = luminance + (rgb - luminance) * t
    high = rgb.max(axis=-1, keepdims=True)
    return np.where(high > 1, rgb / np.maximum(high, 1e-9), rgb)


def thickness_field(size, seed=17):
    """Film thickness in nm over the picture: swirls of domain-warped noise, repeating along u."""
    v, u = (np.mgrid[0:size, 0:size] + 0.5) / size
    cells = 5  # noise cells around the bubble
    x = u * cells
    y = v * cells * 0.5  # u runs round the bubble, v over half of it: keep features round
    warp_x = noise.fbm2(x, y, seed + 1, 3, period_x=cells) - 0.5
    warp_y = noise.fbm2(x, y, seed + 2, 3, period_x=cells) - 0.5
    swirl = noise.fbm2(x + 3.0 * warp_x, y + 3.0 * warp_y, seed + 3, 4, period_x=cells)
    swirls = 200.0 + 150.0 * v + 520.0 * np.clip((swirl - 0.25) / 0.5, 0.0, 1.0)
    # Near the poles (the middle of the bubble as seen, where all of u meets) the bands turn into
    # rings around the pole, as on a draining film, instead of a pinwheel of every u at once.
    wobble = noise.fbm2(x, y, seed + 4, 2, period_x=cells) - 0.5
    rings = 240.0 + 1400.0 * np.abs(v - 0.5) ** 1.5 + 60.0 * wobble
    swirled = noise.smoothstep(0.15, 0.33, v) * noise.smoothstep(0.85, 0.67, v)
    return rings + (swirls - rings) * swirled


def film_linear(size=SIZE):
    """The picture in linear light, height x width x 3."""
    thickness = thickness_field(size)
    rgb = film_colour_table(thickness.reshape(-1)).reshape(size, size, 3)
    # Real films reflect some 4 to 8 per cent; scale so that the bubble's shader, which doubles
    # this texture and multiplies it with the reflected surround, gets colours around mid-grey.
    return into_gamut(rgb * 5.5)
