#!/usr/bin/python3
"""Regenerates the pictures and their previews into a scratch folder and compares them with the
committed ones.

    check_regeneration.py SOURCE_ROOT DXTCUBE

The DDS files must be identical bytes. The JPEGs must be identical bytes when Pillow encodes with
the libjpeg-turbo release that made the committed files (RECORDED_JPEG_ENCODER); with another
release only their decoded pixels are compared. The PNG previews are compared as pixels, since
their bytes depend on the zlib release."""
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image, features

ROOT = os.path.abspath(sys.argv.pop(1))
DXTCUBE = os.path.abspath(sys.argv.pop(1))
RECORDED_JPEG_ENCODER = "2.1.5"
PICTURES = ("background.jpg", "caption.dds", "film.jpg", "environment.dds")
PREVIEWS = (
    "background.png", "caption.png", "film.png", "environment.png", "environment-alpha.png",
    "environment-panorama.png", "scene.png",
)


def psnr(a, b):
    error = ((a.astype(float) - b.astype(float)) ** 2).mean()
    return float("inf") if error == 0 else 10 * np.log10(255**2 / error)


class Regeneration(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.out = os.path.join(cls.scratch.name, "pictures")
        cls.previews = os.path.join(cls.scratch.name, "previews")
        subprocess.run(
            [sys.executable, os.path.join(ROOT, "tools/pictures/make_pictures.py"),
             "--dxtcube", DXTCUBE, "--out", cls.out, "--previews", cls.previews],
            check=True, capture_output=True,
        )

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def committed(self, *parts):
        with open(os.path.join(ROOT, *parts), "rb") as f:
            return f.read()

    def made(self, *parts):
        with open(os.path.join(self.scratch.name, *parts), "rb") as f:
            return f.read()

    def test_pictures_are_the_committed_bytes(self):
        same_encoder = features.version("libjpeg_turbo") == RECORDED_JPEG_ENCODER
        for name in PICTURES:
            with self.subTest(name=name):
                committed = self.committed("resources", "pictures", name)
                made = self.made("pictures", name)
                if name.endswith(".dds") or same_encoder:
                    self.assertEqual(len(made), len(committed))
                    self.assertTrue(made == committed, "bytes differ")
                else:
                    a = np.asarray(Image.open(os.path.join(ROOT, "resources", "pictures", name)))
                    b = np.asarray(Image.open(os.path.join(self.out, name)))
                    self.assertGreater(psnr(a, b), 45.0)

    def test_previews_show_the_committed_pixels(self):
        for name in PREVIEWS:
            with self.subTest(name=name):
                a = np.asarray(Image.open(os.path.join(ROOT, "docs", "pictures", name)))
                b = np.asarray(Image.open(os.path.join(self.previews, name)))
                self.assertTrue(np.array_equal(a, b))


if __name__ == "__main__":
    unittest.main(verbosity=2)
