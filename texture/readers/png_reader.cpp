// PNG files as pictures: the header, then the rows into the picture's own buffer.
#include "texture/readers/image_readers.h"
#include "texture/readers/picture_rows.h"

#include <cstring>

HRESULT ReadPng(SourceImage& image, const BYTE* bytes, size_t size) {
    std::unique_ptr<PictureRows> rows;
    HRESULT hr = OpenPngRows(bytes, size, &rows);
    if (FAILED(hr))
        return hr;
    image.format = rows->format;
    image.width = rows->width;
    image.height = rows->height;
    image.depth = 1;
    image.rowPitch = rows->rowBytes;
    image.slicePitch = 0;
    // With wantPixels false the caller gets only the description above: no palette, no buffer, and
    // no row is decoded.
    if (!image.wantPixels)
        return S_OK;
    if (rows->palette != nullptr) {
        BYTE* palette = image.AllocatePalette();
        if (palette == nullptr)
            return E_OUTOFMEMORY;
        std::memcpy(palette, rows->palette, 256 * 4);
    }
    hr = rows->Start();
    if (FAILED(hr))
        return hr;
    // The buffer is exactly rowBytes times height, computed in 64 bits so that AllocateBits, and
    // not a wrapped product, checks it against its cap.
    BYTE* out = image.AllocateBits(uint64_t{image.rowPitch} * image.height);
    if (out == nullptr)
        return E_OUTOFMEMORY;
    // Rows are delivered in the format ReadHeader chose, the only one PngRows::Writes accepts.
    return rows->ReadRows(out, image.rowPitch, image.format, nullptr);
}
