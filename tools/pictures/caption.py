"""The caption (resource 152): white lettering on a 512 x 128 picture whose alpha is the text,
with its whole chain of ten smaller levels.

The text is the maker's web address (read from the saver's own source, so the two cannot differ)
and an invitation to press the space bar. It is drawn once, anti-aliased, at eight times the top
level's size with DejaVu Sans; every level, the top one included, is the area average of that
master over its texels, which is the ideal box filter for each size and keeps small levels free
of the shimmer that point sampling gives."""
import os
import re

import numpy as np
from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 512, 128
SUPERSAMPLE = 8
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
INVITATION = "Press the space bar to visit"


def home_page_address(source_root):
    """The address the saver opens, as a reader would type it: no scheme, no final slash."""
    with open(os.path.join(source_root, "gfx", "open_link.h"), encoding="utf-8") as f:
        text = f.read()
    found = re.search(r'kHomePageAddress\[\]\s*=\s*"([^"]+)"', text)
    if found is None:
        raise SystemExit("caption: no kHomePageAddress in gfx/open_link.h")
    address = re.sub(r"^[a-z]+://", "", found.group(1))
    return address.rstrip("/")


def caption_lines(source_root):
    return (INVITATION, home_page_address(source_root))


def master_coverage(lines):
    """Text coverage (0..1) at SUPERSAMPLE times the top level's size."""
    w, h = WIDTH * SUPERSAMPLE, HEIGHT * SUPERSAMPLE
    image = Image.new("L", (w, h), 0)
    draw = ImageDraw.Draw(image)
    # The invitation smaller, the address larger and bold; both centred, within the 0.99 of the
    # picture that the overlay quad shows, with a margin so filtering never reaches the edge.
    styles = (("DejaVuSans.ttf", 26), ("DejaVuSans-Bold.ttf", 29))
    fonts = [
        ImageFont.truetype(os.path.join(FONT_DIR, name), size * SUPERSAMPLE)
        for name, size in styles
    ]
    boxes = [draw.textbbox((0, 0), text, font=font) for text, font in zip(lines, fonts)]
    gap = 10 * SUPERSAMPLE
    total = sum(b[3] - b[1] for b in boxes) + gap
    top = (h * 0.99 - total) / 2
    for text, font, box in zip(lines, fonts, boxes):
        width = box[2] - box[0]
        if width > w * 0.95:
            raise SystemExit("caption: text too wide: " + text)
        x = (w * 0.99 - width) / 2 - box[0]
        draw.text((round(x), round(top - box[1])), text, font=font, fill=255)
        top += box[3] - box[1] + gap
    return np.asarray(image, dtype=np.float64) / 255.0


def level_alphas(coverage):
    """Alpha of every level, top first, each the area average of the master coverage."""
    levels = []
    w, h = WIDTH, HEIGHT
    while True:
        fy, fx = coverage.shape[0] // h, coverage.shape[1] // w
        levels.append(coverage.reshape(h, fy, w, fx).mean(axis=(1, 3)))
        if w == 1 and h == 1:
            return levels
        w, h = max(1, w // 2), max(1, h // 2)


def level_bytes(alpha):
    """A8R8G8B8 texels (bytes B, G, R, A): white everywhere, the alpha carries the text."""
    a = np.clip(np.floor(alpha * 255.0 + 0.5), 0, 255).astype(np.uint8)
    texels = np.full(a.shape + (4,), 255, dtype=np.uint8)
    texels[..., 3] = a
    return texels


def caption_levels(source_root):
    """The ten levels as uint8 arrays (height x width x 4, in memory order B, G, R, A)."""
    return [level_bytes(a) for a in level_alphas(master_coverage(caption_lines(source_root)))]
