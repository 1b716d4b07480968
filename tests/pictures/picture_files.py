"""Readers shared by the picture checks: the JPEG marker walk, the DDS header, the DDS caption's
levels, the cube-face direction table and independent decoders (libjpeg-turbo's djpeg,
ImageMagick's convert)."""
import struct
import subprocess

import numpy as np

DDS_HEADER = struct.Struct("<4s7I44s8I5I")


def jpeg_frame_markers(data):
    """The start-of-frame markers (0xC0..0xCF less DHT, JPG, DAC) found before the first scan."""
    assert data[:2] == b"\xff\xd8", "no JPEG start marker"
    pos = 2
    frames = []
    while pos + 4 <= len(data):
        assert data[pos] == 0xFF, "marker expected at %d" % pos
        marker = data[pos + 1]
        length = struct.unpack(">H", data[pos + 2 : pos + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", data[pos + 5 : pos + 9])
            frames.append((marker, width, height))
        if marker == 0xDA:
            return frames
        pos += 2 + length
    raise AssertionError("no scan in the JPEG")


def dds_header(data):
    fields = DDS_HEADER.unpack_from(data)
    names = (
        "magic size flags height width pitch depth levels reserved pf_size pf_flags fourcc "
        "bits rmask gmask bmask amask caps caps2 caps3 caps4 reserved2"
    ).split()
    return dict(zip(names, fields))


def caption_levels(data):
    """The levels of an A8R8G8B8 DDS as uint8 arrays (height x width x 4, B G R A)."""
    header = dds_header(data)
    levels = []
    pos = 128
    w, h = header["width"], header["height"]
    for _ in range(header["levels"]):
        size = w * h * 4
        assert pos + size <= len(data), "level data missing"
        levels.append(np.frombuffer(data, np.uint8, size, pos).reshape(h, w, 4))
        pos += size
        w, h = max(1, w // 2), max(1, h // 2)
    assert pos == len(data), "bytes after the last level"
    return levels


def djpeg(path):
    """Decodes with libjpeg-turbo's djpeg into an RGB array."""
    ppm = subprocess.run(["djpeg", "-ppm", path], check=True, capture_output=True).stdout
    parts = ppm.split(maxsplit=4)
    assert parts[0] == b"P6" and parts[3] == b"255", "djpeg gave no 8-bit PPM"
    width, height = int(parts[1]), int(parts[2])
    return np.frombuffer(parts[4], np.uint8, width * height * 3).reshape(height, width, 3)


def magick_rgba(path, width, height):
    """Decodes the first picture in a file with ImageMagick into an RGBA array."""
    raw = subprocess.run(
        ["convert", path + "[0]", "-depth", "8", "rgba:-"], check=True, capture_output=True
    ).stdout
    assert len(raw) == width * height * 4, "ImageMagick gave %d bytes" % len(raw)
    return np.frombuffer(raw, np.uint8).reshape(height, width, 4)


def magick_identify(path):
    """Format, width, height and interlace of the first picture, as ImageMagick reports them."""
    text = subprocess.run(
        ["identify", "-format", "%m %w %h %[interlace]\n", path + "[0]"],
        check=True,
        capture_output=True,
        text=True,
    ).stdout.split()
    return text[0], int(text[1]), int(text[2]), text[3]


def cube_texel(x, y, z, size):
    """Face and texel that Direct3D samples for a direction (the published major-axis table)."""
    ax, ay, az = np.abs(x), np.abs(y), np.abs(z)
    face = np.where(
        (ax >= ay) & (ax >= az),
        np.where(x > 0, 0, 1),
        np.where(ay >= az, np.where(y > 0, 2, 3), np.where(z > 0, 4, 5)),
    )
    major = np.choose(face, [ax, ax, ay, ay, az, az])
    sc = np.choose(face, [-z, z, x, x, x, -x])
    tc = np.choose(face, [-y, -y, z, -z, -y, -y])
    s = np.clip(((sc / major + 1) * 0.5 * size).astype(np.int64), 0, size - 1)
    t = np.clip(((tc / major + 1) * 0.5 * size).astype(np.int64), 0, size - 1)
    return face, t, s


def face_directions(face, size):
    """Direction of every texel centre of a face, from the same published table read backwards."""
    t, s = (np.mgrid[0:size, 0:size] + 0.5) * (2.0 / size) - 1.0
    one = np.ones_like(s)
    x, y, z = (
        (one, -t, -s),
        (-one, -t, s),
        (s, one, t),
        (s, -one, -t),
        (s, -t, one),
        (-s, -t, -one),
    )[face]
    n = np.sqrt(x * x + y * y + z * z)
    return x / n, y / n, z / n


def seam_pairs(size):
    """For every border texel of every face, the texel across the edge on the neighbouring face:
    (face, row, column) arrays of both sides."""
    sides = []
    others = []
    border = np.zeros((size, size), bool)
    border[0, :] = border[-1, :] = border[:, 0] = border[:, -1] = True
    rows, cols = np.nonzero(border)
    for face in range(6):
        x, y, z = face_directions(face, size)
        for dr, dc in ((-1, 0), (1, 0), (0, -1), (0, 1)):
            r2, c2 = rows + dr, cols + dc
            outside = (r2 < 0) | (r2 >= size) | (c2 < 0) | (c2 >= size)
            r, c = rows[outside], cols[outside]
            # Step one texel beyond the edge within the face's plane, then find where that lands.
            t = (r + dr + 0.5) * (2.0 / size) - 1.0
            s = (c + dc + 0.5) * (2.0 / size) - 1.0
            one = np.ones_like(s)
            dx, dy, dz = (
                (one, -t, -s),
                (-one, -t, s),
                (s, one, t),
                (s, -one, -t),
                (s, -t, one),
                (-s, -t, -one),
            )[face]
            f2, t2, s2 = cube_texel(dx, dy, dz, size)
            sides.append((np.full(r.shape, face), r, c))
            others.append((f2, t2, s2))
    def join(parts):
        return tuple(np.concatenate([p[i] for p in parts]) for i in range(3))

    return join(sides), join(others)
