"""The caption (resource 152): white lettering with a dark outline on a 512 x 128 picture, with
its whole chain of ten smaller levels.

The text is the maker's web address (read from the saver's own source, so the two cannot differ)
and an invitation to press the space bar. It is drawn once, anti-aliased, at eight times the top
level's size with DejaVu Sans; every level, the top one included, is the area average of that
master over its texels, which is the ideal box filter for each size and keeps small levels free
of the shimmer that point sampling gives.

The outline is the lettering widened by OUTLINE_RADIUS texels, black at OUTLINE_OPACITY, under
the white text, so that the caption reads over a white window or a bright photo as well as over
the dark built-in picture. Colour and alpha are averaged as premultiplied values (white text
over its black outline), then stored straight, as the overlay's blend expects: a texel's colour
is the share of its alpha that is text."""
import os
import re

import numpy as np
from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 512, 128
SUPERSAMPLE = 8
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
INVITATION = "Press the space bar to visit"
OUTLINE_RADIUS = 2.0  # top-level texels
OUTLINE_OPACITY = 0.85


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


def widened(coverage, radius):
    """Grey-level dilation of the coverage by a disc of `radius` master pixels: each row's
    running maximum over the disc's chord at that height, then the maximum over the rows."""
    h, w = coverage.shape
    r = int(radius)
    across = [coverage]
    for k in range(1, r + 1):
        row = across[-1].copy()
        np.maximum(row[:, k:], coverage[:, :-k], out=row[:, k:])
        np.maximum(row[:, :-k], coverage[:, k:], out=row[:, :-k])
        across.append(row)
    out = np.zeros_like(coverage)
    for dy in range(-r, r + 1):
        chord = across[int(np.floor(np.sqrt(radius * radius - dy * dy)))]
        if dy >= 0:
            np.maximum(out[dy:], chord[: h - dy], out=out[dy:])
        else:
            np.maximum(out[:dy], chord[-dy:], out=out[:dy])
    return out


def master_layers(coverage):
    """Premultiplied white and alpha at master size: the text over its dark outline."""
    outline = widened(coverage.astype(np.float32), OUTLINE_RADIUS * SUPERSAMPLE) * OUTLINE_OPACITY
    alpha = coverage + (1.0 - coverage) * outline
    return coverage, alpha


def box_levels(master):
    """Every level of the chain, top first, each the area average of the master over its texels."""
    levels = []
    w, h = WIDTH, HEIGHT
    while True:
        fy, fx = master.shape[0] // h, master.shape[1] // w
        levels.append(master.reshape(h, fy, w, fx).mean(axis=(1, 3)))
        if w == 1 and h == 1:
            return levels
        w, h = max(1, w // 2), max(1, h // 2)


def level_bytes(white, alpha):
    """A8R8G8B8 texels (bytes B, G, R, A): grey level = text share of the alpha (white on the
    letters, black on the outline and where nothing is drawn)."""
    a = np.clip(np.floor(alpha * 255.0 + 0.5), 0, 255).astype(np.uint8)
    share = np.divide(white, alpha, out=np.zeros_like(white), where=alpha > 0)
    grey = np.clip(np.floor(share * 255.0 + 0.5), 0, 255).astype(np.uint8)
    texels = np.empty(a.shape + (4,), dtype=np.uint8)
    texels[..., 0] = texels[..., 1] = texels[..., 2] = grey
    texels[..., 3] = a
    return texels


def caption_levels(source_root):
    """The ten levels as uint8 arrays (height x width x 4, in memory order B, G, R, A)."""
    white, alpha = master_layers(master_coverage(caption_lines(source_root)))
    return [level_bytes(w, a) for w, a in zip(box_levels(white), box_levels(alpha))]
