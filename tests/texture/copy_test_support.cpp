/*
 * TestPicture owns a byte buffer of depth slices, each made of rows with three spare bytes at the
 * end. Views over all of it, or over a box, hand that buffer to the copy code. Pixel, SetPixel,
 * SetPixels and Pixels move up to four bytes per unit, in slice, row, column order. StoredArgb and
 * ArgbPixel convert between stored A8R8G8B8 words and float pixels through the codec helpers.
 */
#include "copy_test_support.h"

#include "codec_test_support.h"

#include <cstring>

TestPicture::TestPicture(D3DFORMAT format_, UINT bytesPerPixel, UINT width_, UINT height_,
                         UINT depth_, BYTE fill)
    : format(format_), unitBytes(bytesPerPixel), width(width_), height(height_), depth(depth_) {
    const bool blocks = format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
                        format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
    // Block formats store one unit per 4 x 4 block, rounded up. A DXT1 picture 8 wide and 4 high
    // gets 2 units of 8 bytes and 1 row, so its row pitch is 19.
    const UINT units = blocks ? (width + 3) / 4 : width;
    const UINT rows = blocks ? (height + 3) / 4 : height;
    // Three spare bytes at the end of each row show writes past the row.
    rowPitch = units * unitBytes + 3;
    slicePitch = rowPitch * rows;
    bytes.assign(size_t(slicePitch) * depth, fill);
}

SurfaceView TestPicture::View() const {
    return View({0, 0, width, height, 0, depth});
}

SurfaceView TestPicture::View(const PixelBox& box) const {
    SurfaceView view;
    view.bits = bytes.data();
    view.format = format;
    view.rowPitch = rowPitch;
    // A single-slice picture reports a slice pitch of 0 to its views.
    view.slicePitch = depth > 1 ? slicePitch : 0;
    view.extent = {0, 0, width, height, 0, depth};
    view.box = box;
    return view;
}

uint32_t TestPicture::Pixel(UINT x, UINT y, UINT z) const {
    uint32_t value = 0;
    // x counts units, not pixels, so for block formats it picks a block. At most four bytes of
    // each unit are copied, in memory order, into the low bytes of the result.
    std::memcpy(&value,
                bytes.data() + size_t(z) * slicePitch + size_t(y) * rowPitch + x * unitBytes,
                unitBytes < 4 ? unitBytes : 4);
    return value;
}

void TestPicture::SetPixel(UINT x, UINT y, uint32_t value, UINT z) {
    std::memcpy(bytes.data() + size_t(z) * slicePitch + size_t(y) * rowPitch + x * unitBytes,
                &value, unitBytes < 4 ? unitBytes : 4);
}

// values needs width x height x depth entries, in slice, row, column order, as Pixels returns
// them.
void TestPicture::SetPixels(const std::vector<uint32_t>& values) {
    size_t i = 0;
    for (UINT z = 0; z < depth; ++z) {
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                SetPixel(x, y, values[i++], z);
            }
        }
    }
}

std::vector<uint32_t> TestPicture::Pixels() const {
    std::vector<uint32_t> out;
    for (UINT z = 0; z < depth; ++z) {
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                out.push_back(Pixel(x, y, z));
            }
        }
    }
    return out;
}

uint32_t StoredArgb(const FloatPixel& pixel) {
    // Encodes a float pixel exactly as the A8R8G8B8 codec stores it, into one four-byte word.
    return uint32_t(WriteOnePixel(D3DFMT_A8R8G8B8, 4, pixel));
}

FloatPixel ArgbPixel(uint32_t argb) {
    return ReadOnePixel(D3DFMT_A8R8G8B8, 4, argb);
}
