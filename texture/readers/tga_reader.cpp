// Truevision TGA: colour-mapped, true-colour and grey pictures, raw or run-length encoded, in
// any of the four row and column orders. Pixel bytes are kept as stored.
#include "texture/readers/byte_cursor.h"
#include "texture/readers/image_readers.h"

#include <cstring>

namespace {

constexpr BYTE kTopFirst = 0x20;
constexpr BYTE kRightToLeft = 0x10;

// The format of 15-, 16-, 24- and 32-bit entries, in colour maps and true-colour pixels.
bool EntryFormat(UINT bitsPerEntry, D3DFORMAT* format) {
    switch (bitsPerEntry) {
    case 15:
        *format = D3DFMT_X1R5G5B5;
        return true;
    case 16:
        *format = D3DFMT_A1R5G5B5;
        return true;
    case 24:
        *format = D3DFMT_R8G8B8;
        return true;
    case 32:
        *format = D3DFMT_A8R8G8B8;
        return true;
    default:
        return false;
    }
}

BYTE Expand5(UINT v) {
    return static_cast<BYTE>((v << 3) | (v >> 2));
}

void FillPalette(BYTE* palette, const BYTE* map, UINT first, UINT length, UINT entryBits) {
    std::memset(palette, 255, 256 * 4);
    const UINT entryBytes = (entryBits + 7) / 8;
    for (UINT i = 0; i < length; ++i) {
        const BYTE* src = map + uint64_t{i} * entryBytes;
        BYTE* dst = palette + 4 * (first + i);
        if (entryBits >= 24) { // blue, green, red (, alpha)
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = entryBits == 32 ? src[3] : 255;
        } else {
            const UINT v = src[0] | (src[1] << 8);
            dst[0] = Expand5((v >> 10) & 0x1F);
            dst[1] = Expand5((v >> 5) & 0x1F);
            dst[2] = Expand5(v & 0x1F);
            dst[3] = (entryBits == 15 || (v & 0x8000)) ? 255 : 0;
        }
    }
}

} // namespace

HRESULT ReadTga(SourceImage& image, const BYTE* bytes, size_t size) {
    ByteCursor in(bytes, size);
    const BYTE idLength = in.u8();
    const BYTE mapType = in.u8();
    const BYTE imageType = in.u8();
    const WORD mapFirst = in.u16le();
    const WORD mapLength = in.u16le();
    const BYTE mapEntryBits = in.u8();
    in.skip(4); // origin
    const WORD width = in.u16le();
    const WORD height = in.u16le();
    const BYTE pixelBits = in.u8();
    const BYTE descriptor = in.u8();
    if (size <= 17 || in.failed() || mapType > 1 || (imageType & ~0x0B) != 0 || width == 0 ||
        height == 0)
        return E_FAIL;

    D3DFORMAT mapFormat = D3DFMT_UNKNOWN;
    if (mapType == 1 && !EntryFormat(mapEntryBits, &mapFormat))
        return E_FAIL;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    switch (imageType & 3) {
    case 1: // colour-mapped
        if (mapType != 1 || pixelBits != 8)
            return E_FAIL;
        format = D3DFMT_P8;
        break;
    case 2: // true colour
        if (!EntryFormat(pixelBits, &format))
            return E_FAIL;
        break;
    case 3: // grey
        if (pixelBits != 8)
            return E_FAIL;
        format = D3DFMT_L8;
        break;
    default:
        return E_FAIL;
    }

    in.skip(idLength);
    // A colour map's fields mean nothing when the file says it has none.
    const uint64_t mapBytes = mapType == 1 ? uint64_t{(mapEntryBits + 7u) / 8} * mapLength : 0;
    const BYTE* map = in.bytes(mapBytes);
    if (in.failed())
        return E_FAIL;
    // Indices past 255 could not be reached by 8-bit pixels; such a map is broken whether or
    // not the pixels are wanted.
    if (format == D3DFMT_P8 && uint64_t{mapFirst} + mapLength > 256)
        return E_FAIL;

    const UINT pixelBytes = (pixelBits + 7u) / 8;
    if (!ImageSizeAllowed(width, height, 1, pixelBytes))
        return E_FAIL;
    image.format = format;
    image.width = width;
    image.height = height;
    image.depth = 1;
    image.rowPitch = pixelBytes * width;
    if (!image.wantPixels)
        return S_OK;

    if (format == D3DFMT_P8) {
        BYTE* palette = image.AllocatePalette();
        if (palette == nullptr)
            return E_OUTOFMEMORY;
        FillPalette(palette, map, mapFirst, mapLength, mapEntryBits);
    }

    const uint64_t pixelCount = uint64_t{width} * height;
    const bool runLength = (imageType & 0x08) != 0;
    const bool topFirst = (descriptor & kTopFirst) != 0;
    const bool rightToLeft = (descriptor & kRightToLeft) != 0;
    if (!runLength && in.remaining() < pixelCount * pixelBytes)
        return E_FAIL;
    if (!runLength && topFirst && !rightToLeft) {
        image.bits = in.bytes(pixelCount * pixelBytes);
        return S_OK;
    }

    BYTE* out = image.AllocateBits(pixelCount * pixelBytes);
    if (out == nullptr)
        return E_OUTOFMEMORY;
    // Pixel n of the stored sequence lands here; a run-length packet that crosses the end of a
    // row goes on in the next row, and one past the last pixel is cut.
    auto destination = [&](uint64_t n) {
        const uint64_t storedRow = n / width;
        const uint64_t storedColumn = n % width;
        const uint64_t row = topFirst ? storedRow : height - 1 - storedRow;
        const uint64_t column = rightToLeft ? width - 1 - storedColumn : storedColumn;
        return out + (row * width + column) * pixelBytes;
    };
    uint64_t n = 0;
    while (n < pixelCount) {
        UINT count = 1;
        bool repeated = false;
        if (runLength) {
            const BYTE packet = in.u8();
            count = (packet & 0x7F) + 1u;
            repeated = (packet & 0x80) != 0;
        }
        const BYTE* value = repeated ? in.bytes(pixelBytes) : nullptr;
        if (in.failed())
            return E_FAIL;
        for (UINT i = 0; i < count && n < pixelCount; ++i, ++n) {
            const BYTE* src = repeated ? value : in.bytes(pixelBytes);
            if (src == nullptr)
                return E_FAIL;
            std::memcpy(destination(n), src, pixelBytes);
        }
    }
    return S_OK;
}
