// The JPEG and PNG rows written into a caller's pitched memory, in the picture's format and in
// the formats they are asked for directly or through a fast row, compared with the picture the
// readers make converted by the copy engine; broken files stop inside the rows.
#include "texture/copy/copy_pixels.h"
#include "texture/copy/fast_rows.h"
#include "texture/codecs/format_table.h"
#include "texture/readers/picture_rows.h"
#include "texture/source_image.h"

#include "tests/readers/picture_builders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Output buffers are filled with this value, and so is the copy engine's output in Converted.
// Comparing whole buffers therefore also checks that padding was left untouched.
constexpr BYTE kUnwritten = 0xCD;
// Bytes past each row that the rows must leave alone.
constexpr UINT kPadding = 12;

struct File {
    std::string what;
    Bytes bytes;
};

// Twenty JPEG files (two modes × two component counts × five sizes) and eleven PNG kinds, each
// with its own noise.
std::vector<File> Files() {
    std::vector<File> out;
    // Sizes include a single pixel, odd sizes and a single 1023-pixel row.
    const UINT sizes[][2] = {{1, 1}, {3, 5}, {1023, 1}, {13, 7}, {33, 17}};
    for (bool progressive : {false, true}) {
        for (unsigned components : {1u, 3u}) {
            for (const auto& s : sizes) {
                out.push_back({"jpeg " + std::to_string(s[0]) + "x" + std::to_string(s[1]) + " " +
                                   std::to_string(components) + (progressive ? " progressive" : ""),
                               EncodeJpeg(s[0], s[1], components,
                                          NoiseBytes(size_t(s[0]) * s[1] * components, s[0]),
                                          progressive, s[1] % 2 == 1)});
            }
        }
    }
    struct Kind {
        int colourType, bitDepth;
        Bytes transparency;
        bool interlaced;
    } const kinds[] = {
        {0, 1, {}, false}, {0, 4, {}, false}, {0, 8, {}, true},  {0, 8, {0, 9}, false},
        {4, 8, {}, false}, {2, 8, {}, false}, {2, 8, {}, true},  {2, 8, {0, 1, 0, 2, 0, 3}, false},
        {6, 8, {}, false}, {6, 8, {}, true},  {6, 16, {}, false}};
    for (const Kind& k : kinds) {
        // Channels per PNG colour type: 3 for RGB (2), 2 for grey with alpha (4), 4 for RGBA (6),
        // and 1 for grey (0).
        const unsigned channels = k.colourType == 2   ? 3
                                  : k.colourType == 4 ? 2
                                  : k.colourType == 6 ? 4
                                                      : 1;
        PngDescription d;
        d.width = 13;
        d.height = 7;
        d.colourType = k.colourType;
        d.bitDepth = k.bitDepth;
        // Rows are rounded up to whole bytes. For type 0 at depth 1, 13 bits become 2 bytes,
        // giving 14 bytes for 7 rows; for type 6 at depth 16, 832 bits become 104 bytes per row.
        d.pixels = NoiseBytes((size_t(d.width) * channels * k.bitDepth + 7) / 8 * d.height,
                              unsigned(k.colourType * 16 + k.bitDepth));
        d.transparency = k.transparency;
        d.interlaced = k.interlaced;
        out.push_back({"png type " + std::to_string(k.colourType) + " depth " +
                           std::to_string(k.bitDepth) + (k.transparency.empty() ? "" : " tRNS") +
                           (k.interlaced ? " interlaced" : ""),
                       EncodePng(d)});
    }
    return out;
}

// JPEG is tried first. If it fails, the PNG result is returned, so a file neither reader accepts
// gives the PNG error.
HRESULT Open(const Bytes& file, std::unique_ptr<PictureRows>* rows) {
    const HRESULT hr = OpenJpegRows(file.data(), file.size(), rows);
    return SUCCEEDED(hr) ? hr : OpenPngRows(file.data(), file.size(), rows);
}

// The view's extent and box are both the whole picture, with a depth of one slice.
SurfaceView View(BYTE* bits, D3DFORMAT format, UINT pitch, UINT width, UINT height) {
    SurfaceView view;
    view.bits = bits;
    view.format = format;
    view.rowPitch = pitch;
    view.extent = PixelBox{0, 0, width, height, 0, 1};
    view.box = view.extent;
    return view;
}

// The picture the reader makes, converted into `format` by the copy engine.
Bytes Converted(const SourceImage& image, D3DFORMAT format, UINT pitch, DWORD filter) {
    // This buffer has the same pitch as the rows' output, so its padding must match byte for byte.
    Bytes out(size_t(pitch) * image.height, kUnwritten);
    const SurfaceView source = View(const_cast<BYTE*>(image.bits), image.format, image.rowPitch,
                                    image.width, image.height);
    EXPECT_EQ(
        CopyPixels(View(out.data(), format, pitch, image.width, image.height), source, filter),
        S_OK);
    return out;
}

TEST(PictureRows, RowsMatchThePictureConvertedByTheCopyEngine) {
    const D3DFORMAT formats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_L8, D3DFMT_A8L8};
    // These counters make sure both the direct path and the fast-row path ran at least once.
    unsigned finished = 0, direct = 0;
    for (const File& file : Files()) {
        SCOPED_TRACE(file.what);
        SourceImage image;
        D3DXIMAGE_INFO info = {};
        ASSERT_EQ(image.Load(file.bytes.data(), file.bytes.size(), &info, true), S_OK);
        for (D3DFORMAT format : formats) {
            SCOPED_TRACE(format);
            std::unique_ptr<PictureRows> rows;
            // The rows are opened again for each format because they can be read only once.
            ASSERT_EQ(Open(file.bytes, &rows), S_OK);
            EXPECT_EQ(rows->format, image.format);
            EXPECT_EQ(rows->width, image.width);
            EXPECT_EQ(rows->height, image.height);
            EXPECT_EQ(rows->rowBytes, image.rowPitch);
            const UINT bytes = FindFormatDescription(format).bitsPerPixel / 8;
            const bool sameSize = FindFormatDescription(image.format).bitsPerPixel / 8 == bytes;
            FastRow fast = FindFastRow(format, image.format);
            // Formats whose pixel size differs from the picture's are skipped. So are those the
            // rows neither write directly nor reach through a fast row.
            if (!sameSize || (!rows->Writes(format) && fast == nullptr)) {
                continue;
            }
            // kPadding bytes after each row must stay at kUnwritten.
            const UINT pitch = image.width * bytes + kPadding;
            Bytes out(size_t(pitch) * image.height, kUnwritten);
            ASSERT_EQ(rows->Start(), S_OK);
            if (rows->Writes(format)) {
                ++direct;
                ASSERT_EQ(rows->ReadRows(out.data(), pitch, format, nullptr), S_OK);
            } else {
                ++finished;
                // On the fast-row path the picture's own format is passed together with the fast
                // row.
                ASSERT_EQ(rows->ReadRows(out.data(), pitch, image.format, fast), S_OK);
            }
            // Every filter and dither gives the same bytes for a copy of the same size.
            for (DWORD filter : {DWORD(D3DX_FILTER_POINT), DWORD(D3DX_FILTER_TRIANGLE | 0x80000)}) {
                EXPECT_EQ(out, Converted(image, format, pitch, filter)) << filter;
            }
            // Once only.
            EXPECT_EQ(rows->ReadRows(out.data(), pitch, format, nullptr), E_FAIL);
        }
    }
    // Both paths must have been exercised, or the comparison proves nothing about one of them.
    EXPECT_GT(direct, 0u);
    EXPECT_GT(finished, 0u);
}

// A JPEG's rows asked for as A8R8G8B8 carry alpha 255 in the fourth byte; as X8R8G8B8, 0.
TEST(PictureRows, JpegFourthByteFollowsTheFormat) {
    // A 5×3 three-component picture.
    const Bytes file = EncodeJpeg(5, 3, 3, NoiseBytes(45, 7), false);
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        std::unique_ptr<PictureRows> rows;
        ASSERT_EQ(OpenJpegRows(file.data(), file.size(), &rows), S_OK);
        ASSERT_TRUE(rows->Writes(format));
        ASSERT_EQ(rows->Start(), S_OK);
        // The pitch of 20 is exactly 5 pixels of 4 bytes, so every fourth byte from index 3 is a
        // fourth byte.
        Bytes out(5 * 4 * 3);
        ASSERT_EQ(rows->ReadRows(out.data(), 20, format, nullptr), S_OK);
        for (size_t i = 3; i < out.size(); i += 4) {
            EXPECT_EQ(out[i], format == D3DFMT_A8R8G8B8 ? 0xFF : 0x00) << i;
        }
    }
}

// Rows are refused before Start, in a format the reader does not write, and after a broken
// file's failure; a file cut or damaged after its header fails inside the rows without writing
// outside them (the buffer is exactly the rows, for the sanitizers).
TEST(PictureRows, MisuseAndBrokenFilesFailWithinTheRows) {
    const Bytes jpeg = EncodeJpeg(33, 17, 3, NoiseBytes(33 * 17 * 3, 3), true);
    std::unique_ptr<PictureRows> rows;
    ASSERT_EQ(OpenJpegRows(jpeg.data(), jpeg.size(), &rows), S_OK);
    Bytes out(33 * 4 * 17);
    // Reading before Start fails.
    EXPECT_EQ(rows->ReadRows(out.data(), 33 * 4, D3DFMT_X8R8G8B8, nullptr), E_FAIL);
    ASSERT_EQ(rows->Start(), S_OK);
    EXPECT_FALSE(rows->Writes(D3DFMT_L8));
    // After Start, a format the reader does not write is still refused.
    EXPECT_EQ(rows->ReadRows(out.data(), 33, D3DFMT_L8, nullptr), E_FAIL);

    unsigned failedInRows = 0;
    for (const File& file : Files()) {
        SCOPED_TRACE(file.what);
        const Bytes& whole = file.bytes;
        // The step gives about 25 positions per file. Odd positions truncate the file there. Even
        // positions keep the whole file but flip bits in the byte at that position, which exists
        // because cut is below the size.
        for (size_t cut = 1; cut < whole.size(); cut += whole.size() / 25 + 1) {
            Bytes broken(whole.begin(), whole.begin() + cut);
            if (cut % 2 == 0) {
                broken = whole;
                broken[cut] ^= 0xA5;
            }
            SCOPED_TRACE(cut);
            std::unique_ptr<PictureRows> opened;
            // Files refused when opened are skipped; only failures inside the rows are counted.
            if (FAILED(Open(broken, &opened))) {
                continue;
            }
            const UINT bytes = opened->rowBytes;
            // The buffer is exactly rowBytes × height with a pitch of rowBytes, so any write past
            // a row lands outside the allocation.
            std::vector<BYTE> exact(size_t(bytes) * opened->height);
            HRESULT hr = opened->Start();
            if (SUCCEEDED(hr)) {
                hr = opened->ReadRows(exact.data(), bytes, opened->format, nullptr);
            }
            SourceImage image;
            // A damaged file that the loader reads as TGA or DIB counts as not loading here.
            const bool loads = SUCCEEDED(image.Load(broken.data(), broken.size(), nullptr, true)) &&
                               image.fileFormat != D3DXIFF_TGA && image.fileFormat != D3DXIFF_DIB;
            // The rows fail exactly where the reader refuses the file.
            EXPECT_EQ(SUCCEEDED(hr), loads);
            failedInRows += FAILED(hr) ? 1 : 0;
            if (FAILED(hr)) {
                // Once the rows have failed, a further read also fails.
                EXPECT_EQ(opened->ReadRows(exact.data(), bytes, opened->format, nullptr), E_FAIL);
            }
        }
    }
    // At least one damaged file must reach the rows and fail there.
    EXPECT_GT(failedInRows, 0u);
}

} // namespace
