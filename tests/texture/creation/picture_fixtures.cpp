// The picture file makers of the creation tests.
#include "tests/texture/creation/picture_fixtures.h"

#include "tests/readers/picture_builders.h"

#include <cstdio>
#include <cstring>

namespace fixtures {

namespace {

// Writes the low 16 bits of value little-endian at out[at] and out[at + 1], so 0x1234 becomes 0x34
// then 0x12. out must already hold at + 2 bytes, since operator[] checks no bounds.
void Put16(Bytes& out, size_t at, DWORD value) {
    out[at] = BYTE(value);
    out[at + 1] = BYTE(value >> 8);
}

// Little-endian 32-bit write made of two 16-bit halves: the low half at `at`, the high half at `at
// + 2`.
void Put32(Bytes& out, size_t at, DWORD value) {
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

// BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40 bytes) of a bottom-up BI_RGB bitmap.
Bytes BmpHeaders(UINT width, UINT height, UINT bitCount, UINT paletteEntries, UINT rowBytes) {
    // Pixels start after both headers and 4 bytes per palette entry. With 256 entries that is 14 +
    // 40 + 1024 = 1078.
    const DWORD pixelOffset = 14 + 40 + 4 * paletteEntries;
    // The buffer starts zero-filled, so compression, resolution, important colours and every row's
    // padding bytes stay 0 without further writes.
    Bytes out(pixelOffset + size_t(rowBytes) * height, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, DWORD(out.size())); // file size
    Put32(out, 10, pixelOffset);
    Put32(out, 14, 40); // biSize
    Put32(out, 18, width);
    Put32(out, 22, height); // positive: bottom-up
    Put16(out, 26, 1);      // planes
    Put16(out, 28, bitCount);
    Put32(out, 46, paletteEntries); // colours used
    return out;
}

} // namespace

Bytes MakeBmp24(UINT width, UINT height, const PixelFunction& pixel) {
    // Each row is padded to a multiple of 4 bytes. Width 5 needs 15 bytes, rounded up to 16.
    const UINT rowBytes = (width * 3 + 3) & ~3u;
    Bytes out = BmpHeaders(width, height, 24, 0, rowBytes);
    for (UINT y = 0; y < height; ++y) {
        // The bottom row is stored first, so picture row y goes to file row height-1-y. With no
        // palette, 54 is the pixel offset BmpHeaders wrote.
        BYTE* row = &out[54 + size_t(height - 1 - y) * rowBytes];
        for (UINT x = 0; x < width; ++x) {
            const DWORD rgb = pixel(x, y);
            // Only the low 24 bits of the pixel value are stored; its alpha byte is dropped.
            row[3 * x] = BYTE(rgb);           // blue
            row[3 * x + 1] = BYTE(rgb >> 8);  // green
            row[3 * x + 2] = BYTE(rgb >> 16); // red
        }
    }
    return out;
}

Bytes MakeBmp8(UINT width, UINT height, const std::vector<DWORD>& palette,
               const std::function<BYTE(UINT x, UINT y)>& index) {
    // One index byte per pixel, padded to 4: width 5 gives 8 bytes per row.
    const UINT rowBytes = (width + 3) & ~3u;
    const UINT entries = UINT(palette.size());
    Bytes out = BmpHeaders(width, height, 8, entries, rowBytes);
    for (UINT i = 0; i < entries; ++i) {
        // RGBQUAD: blue, green, red, reserved.
        Put32(out, 54 + 4 * i, palette[i] & 0xFFFFFF);
    }
    // Indices begin right after the palette, matching the pixelOffset written by BmpHeaders.
    const size_t pixels = 54 + 4 * size_t(entries);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            out[pixels + size_t(height - 1 - y) * rowBytes + x] = index(x, y);
        }
    }
    return out;
}

namespace {

constexpr DWORD kDdsCaps = 0x1000;       // DDSCAPS_TEXTURE
constexpr DWORD kDdsCubeFaces = 0xFE00;  // DDSCAPS2_CUBEMAP and all six faces
constexpr DWORD kPixelFormatRgb = 0x40;  // DDPF_RGB
constexpr DWORD kPixelFormatAlpha = 0x1; // DDPF_ALPHAPIXELS
// DDPF_FOURCC: the format is named by the four characters at offset 84 rather than by bit masks.
constexpr DWORD kPixelFormatFourCc = 0x4;

// The 128-byte header: magic, the 124-byte description and its 32-byte pixel format.
Bytes DdsHeader(UINT width, UINT height, UINT levels, UINT faces) {
    Bytes out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    // Offsets count from the file start, so the 124-byte description begins after the 4-byte
    // magic. Height is at 12, width at 16, the level count at 28 and the pixel-format size at 76.
    Put32(out, 4, 124);
    Put32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000); // caps, height, width, format, levels
    Put32(out, 12, height);
    Put32(out, 16, width);
    Put32(out, 28, levels);
    Put32(out, 76, 32);
    Put32(out, 108, kDdsCaps);
    // Any face count other than 6 leaves caps2 zero, and the file reads as a plain texture.
    Put32(out, 112, faces == 6 ? kDdsCubeFaces : 0);
    return out;
}

// A DDS header's 32-bit A8R8G8B8 pixel format.
void SetArgbPixelFormat(Bytes& out) {
    // Flags, then the 32-bit count at 88 and the red, green, blue and alpha masks, so each
    // appended DWORD 0xAARRGGBB is one pixel.
    Put32(out, 80, kPixelFormatRgb | kPixelFormatAlpha);
    Put32(out, 88, 32);
    Put32(out, 92, 0xFF0000);
    Put32(out, 96, 0xFF00);
    Put32(out, 100, 0xFF);
    Put32(out, 104, 0xFF000000);
}

// Grows out by four bytes and writes value there. The call order therefore sets the file order.
void Append32(Bytes& out, DWORD value) {
    const size_t at = out.size();
    out.resize(at + 4);
    Put32(out, at, value);
}

} // namespace

Bytes MakeDdsArgb(UINT width, UINT height, UINT levels, UINT faces,
                  const std::function<DWORD(UINT face, UINT level, UINT x, UINT y)>& pixel) {
    Bytes out = DdsHeader(width, height, levels, faces);
    SetArgbPixelFormat(out);
    // Data is face-major: every level of face 0, then of face 1. Sides halve with floor and stop
    // at 1, so 5 x 3 goes to 2 x 1, then 1 x 1.
    for (UINT face = 0; face < faces; ++face) {
        UINT w = width, h = height;
        for (UINT level = 0; level < levels; ++level) {
            for (UINT y = 0; y < h; ++y) {
                for (UINT x = 0; x < w; ++x) {
                    Append32(out, pixel(face, level, x, y));
                }
            }
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    return out;
}

Bytes MakeDdsVolumeArgb(UINT width, UINT height, UINT depth, UINT levels,
                        const std::function<DWORD(UINT level, UINT x, UINT y, UINT z)>& pixel) {
    Bytes out = DdsHeader(width, height, levels, 1);
    // Rewrites the flags DdsHeader set, adding the depth bit so the depth at offset 24 is read.
    Put32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x800000); // ... and depth
    Put32(out, 24, depth);
    SetArgbPixelFormat(out);
    // Replaces the zero caps2 left by DdsHeader, since faces was 1.
    Put32(out, 112, 0x200000); // DDSCAPS2_VOLUME
    UINT w = width, h = height, d = depth;
    // Level-major, each level holding its z slices in order. All three sides halve on their own: 4
    // x 2 x 1 goes to 2 x 1 x 1, then 1 x 1 x 1.
    for (UINT level = 0; level < levels; ++level) {
        for (UINT z = 0; z < d; ++z) {
            for (UINT y = 0; y < h; ++y) {
                for (UINT x = 0; x < w; ++x) {
                    Append32(out, pixel(level, x, y, z));
                }
            }
        }
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        d = d > 1 ? d / 2 : 1;
    }
    return out;
}

Bytes MakeDdsDxt5(UINT width, UINT height, UINT faces,
                  const std::function<DWORD(UINT face)>& argb) {
    Bytes out = DdsHeader(width, height, 1, faces);
    Put32(out, 80, kPixelFormatFourCc);
    std::memcpy(&out[84], "DXT5", 4);
    // Counts 4 x 4 blocks, rounding partial ones up: 5 x 5 gives 2 * 2 = 4 blocks of 16 bytes.
    const UINT blocks = ((width + 3) / 4) * ((height + 3) / 4);
    for (UINT face = 0; face < faces; ++face) {
        const DWORD colour = argb(face);
        const BYTE alpha = BYTE(colour >> 24);
        const DWORD red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
        // Drops the low bits of each channel. 255 gives 31, 63, 31, but 0x84 red gives 16, which
        // decodes back to a different value.
        const DWORD rgb565 = ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3);
        for (UINT b = 0; b < blocks; ++b) {
            // Alpha block: both end points the alpha, every index 0; colour block: both end
            // points the colour, every index 0.
            const BYTE block[16] = {alpha,
                                    alpha,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    BYTE(rgb565),
                                    BYTE(rgb565 >> 8),
                                    BYTE(rgb565),
                                    BYTE(rgb565 >> 8),
                                    0,
                                    0,
                                    0,
                                    0};
            out.insert(out.end(), block, block + 16);
        }
    }
    return out;
}

Bytes MakeJpeg(UINT width, UINT height, const PixelFunction& pixel, bool progressive) {
    // Packed top-down, three bytes per pixel in red, green, blue order with no row padding; the
    // alpha of the pixel value is dropped.
    Bytes samples(size_t(width) * height * 3);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            const DWORD rgb = pixel(x, y);
            BYTE* sample = &samples[(size_t(y) * width + x) * 3];
            sample[0] = BYTE(rgb >> 16);
            sample[1] = BYTE(rgb >> 8);
            sample[2] = BYTE(rgb);
        }
    }
    // Colour subsampled as libjpeg does by default, no restart markers.
    return EncodeJpeg(width, height, 3, samples, progressive, true, 0);
}

} // namespace fixtures
