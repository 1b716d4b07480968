#!/usr/bin/python3
"""Checks the four pictures Quenbrel.scr carries, natively, with independent decoders
(libjpeg-turbo's djpeg, ImageMagick) and measurements of what the scene relies on.

    check_pictures.py SOURCE_ROOT"""
import os
import sys
import unittest

import numpy as np

ROOT = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.getcwd()
PICTURES = os.path.join(ROOT, "resources", "pictures")
sys.path.insert(0, os.path.join(ROOT, "tools", "pictures"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import environment  # noqa: E402
import film  # noqa: E402
import picture_files as pf  # noqa: E402

SOF_BASELINE, SOF_PROGRESSIVE = 0xC0, 0xC2
LUMA = np.array((0.2126, 0.7152, 0.0722))
# Highest alpha that the bubble's pixel shader leaves without a highlight: 4 (a^2 - 0.75) <= 0.
HIGHLIGHT_THRESHOLD = np.sqrt(0.75)


def read(name):
    with open(os.path.join(PICTURES, name), "rb") as f:
        return f.read()


class Background(unittest.TestCase):
    """Resource 114: a 1024 x 1024 progressive JPEG, calm, dark where the caption sits."""

    def test_is_a_progressive_1024_square_jpeg_well_under_300_kb(self):
        data = read("background.jpg")
        self.assertEqual(pf.jpeg_frame_markers(data), [(SOF_PROGRESSIVE, 1024, 1024)])
        self.assertLess(len(data), 300 * 1024)
        self.assertEqual(pf.magick_identify(os.path.join(PICTURES, "background.jpg")),
                         ("JPEG", 1024, 1024, "JPEG"))

    def test_independent_decoders_agree(self):
        path = os.path.join(PICTURES, "background.jpg")
        ours = pf.djpeg(path).astype(int)
        theirs = pf.magick_rgba(path, 1024, 1024)[..., :3].astype(int)
        self.assertEqual(ours.shape, (1024, 1024, 3))
        self.assertLessEqual(np.abs(ours - theirs).max(), 2)

    def test_calm_deep_and_dark_under_the_caption(self):
        rgb = pf.djpeg(os.path.join(PICTURES, "background.jpg")).astype(float) / 255
        luma = rgb @ LUMA
        # The caption's quad: lower part of the screen, centred.
        under_caption = luma[700:900, 256:768]
        self.assertLess(under_caption.max(), 0.35)
        self.assertGreater(luma[:150].mean(), luma[-150:].mean() + 0.15, "light comes from above")
        self.assertGreater(luma.std(), 0.03, "not a flat fill")
        # No hard edges (text, faces, objects): neighbouring pixels never jump far.
        down = np.abs(np.diff(luma, axis=0))[:, :-1]
        across = np.abs(np.diff(luma, axis=1))[:-1]
        jumps = np.maximum(down, across)
        self.assertLess(np.percentile(jumps, 99.99), 0.12)
        # Deep water: blue and green above red on average.
        self.assertGreater(rgb[..., 2].mean(), rgb[..., 0].mean() + 0.15)


class Film(unittest.TestCase):
    """Resource 173: a 256 x 256 baseline JPEG of thin-film colours in swirling bands."""

    @classmethod
    def setUpClass(cls):
        cls.path = os.path.join(PICTURES, "film.jpg")
        cls.rgb = pf.djpeg(cls.path).astype(float) / 255

    def test_is_a_baseline_256_square_jpeg(self):
        self.assertEqual(pf.jpeg_frame_markers(read("film.jpg")), [(SOF_BASELINE, 256, 256)])
        self.assertEqual(pf.magick_identify(self.path), ("JPEG", 256, 256, "None"))
        theirs = pf.magick_rgba(self.path, 256, 256)[..., :3].astype(float) / 255
        self.assertLessEqual(np.abs(self.rgb - theirs).max(), 2 / 255)

    def test_left_and_right_edges_meet_round_the_bubble(self):
        seam = np.abs(self.rgb[:, 0] - self.rgb[:, -1]).mean()
        neighbours = np.abs(np.diff(self.rgb, axis=1)).mean()
        self.assertLess(seam, 2.0 * neighbours)

    def test_bands_curve_in_both_directions(self):
        # A gradient along one axis would leave the other axis flat.
        for axis in (0, 1):
            step = np.abs(np.diff(self.rgb[:, :, :], n=1, axis=axis)).mean()
            self.assertGreater(step, 0.01, "axis %d" % axis)
        # Many colour bands: hue changes direction often along rows and columns.
        opponent_a = self.rgb @ np.array((1, -0.5, -0.5))
        opponent_b = self.rgb @ np.array((0, 0.866, -0.866))
        hue = np.angle(opponent_a + 1j * opponent_b)
        for axis in (0, 1):
            turns = np.abs(np.diff(np.unwrap(hue, axis=axis), axis=axis)).sum(axis=axis).mean()
            self.assertGreater(turns / (2 * np.pi), 3.0, "colour cycles along axis %d" % axis)

    def test_colours_are_vivid_around_mid_grey(self):
        # The bubble's shader doubles this picture and multiplies it with the surround.
        self.assertGreater(self.rgb.mean(), 0.35)
        self.assertLess(self.rgb.mean(), 0.6)
        chroma = self.rgb.max(axis=2) - self.rgb.min(axis=2)
        self.assertGreater(np.median(chroma), 0.2)

    def test_film_reflectance_follows_the_interference_of_a_thin_film(self):
        # Quarter-wave films reflect most, 4 r^2 / (1 + r^2)^2; half-wave films reflect nothing.
        r = (1 - 1.33) / (1 + 1.33)
        for wavelength in (450.0, 550.0, 650.0):
            quarter = wavelength / (4 * 1.33)
            thicknesses = np.array([quarter, 2 * quarter, 3 * quarter])
            values = film.film_reflectance(thicknesses, np.array([wavelength]))
            self.assertAlmostEqual(values[0, 0], 4 * r * r / (1 + r * r) ** 2, places=9)
            self.assertAlmostEqual(values[1, 0], 0.0, places=9)
            self.assertAlmostEqual(values[2, 0], values[0, 0], places=9)


class Caption(unittest.TestCase):
    """Resource 152: 512 x 128 A8R8G8B8 DDS, ten levels, white text over a dark outline."""

    @classmethod
    def setUpClass(cls):
        cls.data = read("caption.dds")
        cls.header = pf.dds_header(cls.data)
        cls.levels = pf.caption_levels(cls.data)
        cls.alphas = [level[..., 3].astype(float) / 255 for level in cls.levels]
        # The text layer: the white share of each texel's alpha (premultiplied white).
        cls.texts = [level[..., 0].astype(float) / 255 * a for level, a in zip(cls.levels, cls.alphas)]

    @staticmethod
    def over(level, backdrop):
        """Luminance of a level blended over a one-colour backdrop, as the overlay blends it."""
        texels = level.astype(float) / 255
        alpha = texels[..., 3]
        return texels[..., :3].mean(axis=2) * alpha + backdrop * (1 - alpha)

    def test_header_describes_a8r8g8b8_with_ten_levels(self):
        h = self.header
        self.assertEqual((h["magic"], h["size"], h["width"], h["height"]), (b"DDS ", 124, 512, 128))
        self.assertEqual(h["flags"] & 0x2100F, 0x2100F)  # caps, sizes, pitch, format, level count
        self.assertEqual((h["pitch"], h["levels"]), (2048, 10))
        self.assertEqual((h["pf_size"], h["pf_flags"], h["bits"]), (32, 0x41, 32))
        self.assertEqual((h["rmask"], h["gmask"], h["bmask"], h["amask"]),
                         (0xFF0000, 0xFF00, 0xFF, 0xFF000000))
        self.assertEqual(h["caps"], 0x401008)
        self.assertEqual([lv.shape[:2] for lv in self.levels],
                         [(128, 512), (64, 256), (32, 128), (16, 64), (8, 32), (4, 16), (2, 8),
                          (1, 4), (1, 2), (1, 1)])

    def test_imagemagick_reads_the_same_top_level(self):
        theirs = pf.magick_rgba(os.path.join(PICTURES, "caption.dds"), 512, 128)
        ours = self.levels[0][..., [2, 1, 0, 3]]
        self.assertTrue(np.array_equal(theirs, ours))

    def test_grey_levels_white_on_the_letters_black_on_the_outline(self):
        for k, level in enumerate(self.levels):
            self.assertTrue(np.array_equal(level[..., 0], level[..., 1]), "level %d" % k)
            self.assertTrue(np.array_equal(level[..., 0], level[..., 2]), "level %d" % k)
        top, a, text = self.levels[0][..., 0], self.alphas[0], self.texts[0]
        self.assertTrue(np.all(top[text >= 0.999] == 255), "stroke interiors are white")
        self.assertTrue(np.all(top[(a > 0) & (text == 0)] == 0), "the outline is black")
        self.assertTrue(np.all(top[a == 0] == 0), "nothing drawn is black too")

    def test_text_opaque_inside_letters_and_nothing_around_the_outline(self):
        a, text = self.alphas[0], self.texts[0]
        self.assertGreater((text >= 0.999).sum() / (text > 0).sum(), 0.4, "opaque strokes")
        self.assertGreater((a == 0).mean(), 0.7)
        rows = np.nonzero(a.max(axis=1))[0]
        cols = np.nonzero(a.max(axis=0))[0]
        # A clear margin, and nothing in the last 1 % that the overlay quad leaves out.
        self.assertGreaterEqual(rows[0], 8)
        self.assertLessEqual(rows[-1], 126 - 8)
        self.assertGreaterEqual(cols[0], 8)
        self.assertLessEqual(cols[-1], 506 - 8)
        # Two lines of text with an empty row between them.
        empty = np.nonzero(text[rows[0]:rows[-1]].max(axis=1) == 0)[0]
        self.assertGreater(len(empty), 0)

    def test_outline_keeps_the_text_readable_over_white(self):
        # Over a white backdrop the letters' left and right edges have dark texels beside them
        # (within two texels), and the text stands out as strongly as over the dark built-in
        # picture. The overlay samples the top level (it sets no mip filter); the next level,
        # where the outline is half as wide, is held to a lighter bound.
        for k, dark_below, share in ((0, 0.35, 0.95), (1, 0.5, 0.85)):
            text = self.texts[k]
            on_white = self.over(self.levels[k], 1.0)
            on_dark = self.over(self.levels[k], 0.1)
            dark = on_white < dark_below
            for side in (1, -1):
                edges = (text > 0.5) & (np.roll(text, side, axis=1) < 0.5)
                near_dark = dark | np.roll(dark, side, axis=1) | np.roll(dark, 2 * side, axis=1)
                self.assertGreater(edges.sum(), 100, "level %d" % k)
                self.assertGreater(near_dark[edges].mean(), share, "level %d" % k)
            white_steps = np.percentile(np.abs(np.diff(on_white, axis=1)), 99)
            dark_steps = np.percentile(np.abs(np.diff(on_dark, axis=1)), 99)
            self.assertGreater(white_steps, 0.5, "level %d" % k)
            self.assertGreater(dark_steps, 0.5, "level %d" % k)
        # The outline is a rim, not a box: most of the caption's area stays clear.
        self.assertLess((self.alphas[0] > 0).mean(), 0.3)

    def test_each_level_is_the_box_filtered_level_above(self):
        # The text layer is a product of two rounded bytes, so it carries up to twice the error.
        for layers, tolerance in ((self.alphas, 1.5 / 255), (self.texts, 2.5 / 255)):
            for k in range(1, len(layers)):
                above, level = layers[k - 1], layers[k]
                fy, fx = above.shape[0] // level.shape[0], above.shape[1] // level.shape[1]
                box = above.reshape(level.shape[0], fy, level.shape[1], fx).mean(axis=(1, 3))
                self.assertLessEqual(np.abs(box - level).max(), tolerance, "level %d" % k)

    def test_text_stays_legible_as_it_shrinks(self):
        # Edge contrast: the strongest horizontal steps of the text (99th percentile) per level.
        minimum = (0.6, 0.6, 0.6, 0.3)
        for k, bound in enumerate(minimum):
            text = self.texts[k]
            contrast = np.percentile(np.abs(np.diff(text, axis=1)), 99)
            self.assertGreater(contrast, bound, "level %d" % k)
        # The two lines stay apart down to the 128 x 32 level.
        for k in range(3):
            text = self.texts[k]
            rows = np.nonzero(text.max(axis=1) > 0.05)[0]
            gap = text[rows[0]:rows[-1]].max(axis=1)
            self.assertLess(gap.min(), 0.05, "level %d" % k)


class Environment(unittest.TestCase):
    """Resource 174: DXT5 cube map of six 256 x 256 faces, one level, seamless, alpha highlights."""

    @classmethod
    def setUpClass(cls):
        cls.data = read("environment.dds")
        cls.faces = [environment.face_rgba(f) for f in range(6)]

    def test_header_describes_a_dxt5_cube_of_one_level(self):
        h = pf.dds_header(self.data)
        self.assertEqual((h["magic"], h["size"], h["width"], h["height"]), (b"DDS ", 124, 256, 256))
        self.assertEqual(h["fourcc"], 0x35545844)
        self.assertEqual((h["pf_flags"] & 0x4, h["pitch"], h["levels"]), (0x4, 65536, 1))
        self.assertEqual(h["caps2"], 0xFE00)
        self.assertEqual(len(self.data), 128 + 6 * 65536)

    def test_imagemagick_decodes_the_first_face_close_to_the_picture(self):
        theirs = pf.magick_rgba(os.path.join(PICTURES, "environment.dds"), 256, 256).astype(float)
        wanted = np.floor(self.faces[0] * 255 + 0.5)
        error = ((theirs[..., :3] - wanted[..., :3]) ** 2).mean()
        self.assertGreater(10 * np.log10(255**2 / error), 35.0)

    def test_the_two_face_tables_agree(self):
        for face in range(6):
            x, y, z = pf.face_directions(face, 256)
            f, t, s = pf.cube_texel(x, y, z, 256)
            rows, cols = np.mgrid[0:256, 0:256]
            self.assertTrue(np.all(f == face) and np.all(t == rows) and np.all(s == cols))

    def test_faces_meet_without_seams_before_compression(self):
        stack = np.stack(self.faces)
        here, there = pf.seam_pairs(256)
        seam = np.abs(stack[here] - stack[there])[..., :3]
        # Typical change between neighbouring texels inside the faces, for scale.
        inside = np.abs(np.diff(stack, axis=2))[..., :3]
        self.assertLess(seam.mean(), 2.0 * inside.mean() + 1 / 255)
        self.assertLess(np.percentile(seam, 99.9), 24 / 255)

    def test_bubble_shows_the_sky_on_top_and_the_sun_upper_left(self):
        # The pixel shader looks the cube up along R = 2 (N.V) N - V, V pointing away from the
        # eye (+z). Sample it as it does over the near half of a bubble.
        stack = np.stack(self.faces)
        ny, nx = np.mgrid[-0.95:0.95:96j, -0.95:0.95:96j]
        ny = -ny  # rows run downwards on screen
        front = nx * nx + ny * ny < 0.98
        nx, ny = nx[front], ny[front]
        nz = -np.sqrt(1 - nx * nx - ny * ny)
        f, t, s = pf.cube_texel(2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1, 256)
        seen = stack[f, t, s]
        luma = seen[..., :3] @ LUMA
        self.assertGreater(luma[ny > 0.5].mean(), luma[ny < -0.5].mean() + 0.1)
        self.assertGreater(seen[ny > 0.5, 2].mean(), seen[ny > 0.5, 0].mean() + 0.1, "blue sky")
        # The full-strength highlight, the sun, sits upper left as on a real bubble.
        sun = seen[..., 3] > 0.99
        self.assertGreater(sun.sum(), 0)
        self.assertLess(nx[sun].mean(), -0.2)
        self.assertGreater(ny[sun].mean(), 0.2)

    def test_highlight_alpha_only_on_the_brightest_spots(self):
        stack = np.stack(self.faces)
        alpha = stack[..., 3]
        luma = stack[..., :3] @ LUMA
        lit = alpha > HIGHLIGHT_THRESHOLD
        self.assertGreater(lit.sum(), 50, "the sun and its glitter are there")
        self.assertLess(lit.mean(), 0.02)
        self.assertGreater(luma[lit].min(), 0.85)
        self.assertLessEqual(alpha[~lit].max(), 0.8)
        # Every highlight texel lies within 15 degrees of the brightest one or of one other spot.
        dirs = np.stack([np.stack(pf.face_directions(f, 256), axis=-1) for f in range(6)])[lit]
        weights = alpha[lit]
        centre = dirs[np.argmax(weights)]
        near = dirs @ centre > np.cos(np.radians(15))
        rest = dirs[~near]
        if len(rest):
            second = rest[np.argmax(weights[~near])]
            near |= dirs @ second > np.cos(np.radians(15))
        self.assertTrue(np.all(near))


if __name__ == "__main__":
    unittest.main(verbosity=2)
