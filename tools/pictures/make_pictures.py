#!/usr/bin/python3
"""Makes the four pictures that Quenbrel.scr carries, and their small previews.

    tools/pictures/make_pictures.py [--dxtcube PATH] [--out DIR] [--previews DIR]

Writes background.jpg (resource 114), caption.dds (152), film.jpg (173) and environment.dds (174)
into DIR (default resources/pictures) and PNG previews into the previews folder (default
docs/pictures). The cube is block-compressed by dxtcube, the host build's tool on the texture
loader's own DXT5 encoder (build it with `cmake --build --preset host --target dxtcube`).
Everything is deterministic: the same tools give the same bytes."""
import argparse
import io
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import background  # noqa: E402
import caption  # noqa: E402
import colour  # noqa: E402
import dds  # noqa: E402
import environment  # noqa: E402
import film  # noqa: E402
import scene_preview  # noqa: E402

BACKGROUND_QUALITY = 95
FILM_QUALITY = 92
PREVIEW_WIDTH = 256


def jpeg_bytes(pixels, quality, progressive, subsampling):
    out = io.BytesIO()
    Image.fromarray(pixels).save(
        out, "JPEG", quality=quality, progressive=progressive, optimize=True,
        subsampling=subsampling,
    )
    return out.getvalue()


def make_background():
    pixels = colour.to_bytes(colour.srgb_encode(background.background_linear()), seed=9)
    return jpeg_bytes(pixels, BACKGROUND_QUALITY, True, "4:2:0"), pixels


def make_film():
    pixels = colour.to_bytes(colour.srgb_encode(film.film_linear()), seed=5)
    return jpeg_bytes(pixels, FILM_QUALITY, False, "4:4:4"), pixels


def make_caption():
    levels = caption.caption_levels(ROOT)
    return dds.argb_texture(levels), levels


def cube_faces():
    """The six faces as uint8 R, G, B, A, in Direct3D's face order."""
    return [colour.to_bytes(environment.face_rgba(f), seed=300 + f, dither=False) for f in range(6)]


def make_environment(dxtcube, faces):
    with tempfile.TemporaryDirectory() as work:
        raw = os.path.join(work, "faces.rgba")
        out = os.path.join(work, "environment.dds")
        with open(raw, "wb") as f:
            for face in faces:
                f.write(face.tobytes())
        report = subprocess.run(
            [dxtcube, raw, str(environment.FACE), out], check=True, capture_output=True, text=True
        ).stdout
        with open(out, "rb") as f:
            return f.read(), report


def caption_preview(levels):
    """The top three levels, each at its own size, over the dark blue of the built-in picture
    and then over white, where the outline carries the text; stacked."""
    rows = []
    for backdrop in (np.array((0.05, 0.16, 0.30)), np.ones(3)):
        for level in levels[:3]:
            texels = level.astype(np.float64) / 255.0
            alpha = texels[..., 3:4]
            rgb = (texels[..., 2::-1] * alpha + backdrop * (1 - alpha)) * 255.0
            row = np.zeros((level.shape[0] + 4, 512, 3))
            row[...] = backdrop * 255.0
            row[2 : 2 + level.shape[0], : level.shape[1]] = rgb
            rows.append(row)
    return np.floor(np.concatenate(rows) + 0.5).astype(np.uint8)


def cube_preview(faces, channel):
    """The faces as a cross (+Y on top, then -X, +Z, +X, -Z, then -Y), at half size."""
    size = faces[0].shape[0]
    places = {2: (0, 1), 1: (1, 0), 4: (1, 1), 0: (1, 2), 5: (1, 3), 3: (2, 1)}
    cross = np.full((3 * size, 4 * size, 3), 24, dtype=np.uint8)
    for face, (r, c) in places.items():
        picture = faces[face][..., :3] if channel == "rgb" else faces[face][..., 3:4]
        cross[r * size : (r + 1) * size, c * size : (c + 1) * size] = picture
    return np.asarray(Image.fromarray(cross).resize((2 * size, 3 * size // 2), Image.LANCZOS))


def panorama_preview(faces, width=512):
    """The surround as the bubbles show it (the cube is stored point-mirrored), as a panorama:
    azimuth across, from straight behind the viewer round to behind again; elevation upwards."""
    height = width // 2
    rows, cols = np.mgrid[0:height, 0:width] + 0.5
    rows, cols = rows / height, cols / width
    azimuth = (cols - 0.5) * 2 * np.pi
    elevation = (0.5 - rows) * np.pi
    x = np.cos(elevation) * np.sin(azimuth)
    y = np.sin(elevation)
    z = -np.cos(elevation) * np.cos(azimuth)
    texels = scene_preview.cube_lookup(np.stack(faces), -x, -y, -z)
    return np.ascontiguousarray(texels[..., :3])


def save_preview(pixels, path, width=None):
    image = Image.fromarray(pixels)
    if width is not None and image.width != width:
        image = image.resize((width, round(image.height * width / image.width)), Image.LANCZOS)
    image.save(path, optimize=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dxtcube", default=os.path.join(ROOT, "build/host/tools/dxtcube/dxtcube"))
    parser.add_argument("--out", default=os.path.join(ROOT, "resources/pictures"))
    parser.add_argument("--previews", default=os.path.join(ROOT, "docs/pictures"))
    args = parser.parse_args()
    if not os.access(args.dxtcube, os.X_OK):
        sys.exit("make_pictures: no dxtcube at %s; build the host tool first" % args.dxtcube)
    os.makedirs(args.out, exist_ok=True)
    if args.previews:
        os.makedirs(args.previews, exist_ok=True)

    background_jpeg, background_pixels = make_background()
    film_jpeg, film_pixels = make_film()
    caption_dds, caption_levels = make_caption()
    faces = cube_faces()
    environment_dds, psnr_report = make_environment(args.dxtcube, faces)
    outputs = {
        "background.jpg": background_jpeg,
        "caption.dds": caption_dds,
        "film.jpg": film_jpeg,
        "environment.dds": environment_dds,
    }
    for name, data in outputs.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (name, len(data)))
    print(psnr_report, end="")

    if args.previews:
        def preview(pixels, name, width=None):
            save_preview(pixels, os.path.join(args.previews, name), width)

        preview(background_pixels, "background.png", PREVIEW_WIDTH)
        preview(film_pixels, "film.png", 128)
        preview(caption_preview(caption_levels), "caption.png")
        preview(cube_preview(faces, "rgb"), "environment.png")
        preview(cube_preview(faces, "alpha"), "environment-alpha.png")
        preview(panorama_preview(faces), "environment-panorama.png")
        preview(scene_preview.scene_preview(background_pixels, film_pixels, faces), "scene.png")


if __name__ == "__main__":
    main()
