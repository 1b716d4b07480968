// BMP files and bare device-independent bitmaps (bitmap resources): palettes, bit fields,
// RLE8/RLE4 and top-down rows. The file header's pixel offset is not used: rows are located from
// the information header, as bitmap resources require.
#include "texture/readers/bmp_rows.h"
#include "texture/readers/byte_cursor.h"
#include "texture/readers/image_readers.h"

#include <cstdlib>

namespace {

// Compression codes read from the information header. ChooseFormat refuses any value above
// kBiBitfields with E_NOTIMPL, so these four are the only ones read.
constexpr DWORD kBiRgb = 0;
constexpr DWORD kBiRle8 = 1;
constexpr DWORD kBiRle4 = 2;
constexpr DWORD kBiBitfields = 3;

// One row of kBitfieldLayouts. A bit-field file must carry this pixel size and all four of these
// masks exactly to be stored in format.
struct BitfieldLayout {
    WORD bitCount;
    DWORD blue, green, red, alpha;
    D3DFORMAT format;
};

// Bit-field layouts this loader reads, each naming the format it is stored in.
constexpr BitfieldLayout kBitfieldLayouts[] = {
    {16, 0xFF, 0xFF, 0xFF, 0xFF00, D3DFMT_A8L8},
    {16, 0x1F, 0x7E0, 0xF800, 0, D3DFMT_R5G6B5},
    {16, 0x1F, 0x3E0, 0x7C00, 0, D3DFMT_X1R5G5B5},
    {16, 0x1F, 0x3E0, 0x7C00, 0x8000, D3DFMT_A1R5G5B5},
    {16, 0xF, 0xF0, 0xF00, 0, D3DFMT_X4R4G4B4},
    {16, 0xF, 0xF0, 0xF00, 0xF000, D3DFMT_A4R4G4B4},
    {16, 0x3, 0x1C, 0xE0, 0xFF00, D3DFMT_A8R3G3B2},
    {24, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_R8G8B8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_X8R8G8B8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_A8R8G8B8},
    {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_A2B10G10R10},
    {32, 0, 0xFFFF0000, 0xFFFF, 0, D3DFMT_G16R16},
};
// Holds the table's row count fixed, so adding or removing a layout must change this count too.
static_assert(sizeof(kBitfieldLayouts) / sizeof(kBitfieldLayouts[0]) == 12, "twelve layouts");

// Fields read from the information header. masks is filled only for kBiBitfields; otherwise it
// stays zero from the initialiser in ReadDib.
struct DibHeader {
    DWORD headerSize;
    LONG width;
    LONG height;
    WORD planes;
    WORD bitCount;
    DWORD compression;
    DWORD coloursUsed;
    DWORD masks[4]; // red, green, blue, alpha
};

// Without bit fields, the format depends on bitCount alone. For example, 4 bits gives P8, and 16
// bits gives X1R5G5B5. With bit fields, the masks pick a table row: 16 bits with red 0xF800, green
// 0x7E0, blue 0x1F and alpha 0 gives R5G6B5.
HRESULT ChooseFormat(const DibHeader& header, D3DFORMAT* format) {
    if (header.compression > kBiBitfields)
        return E_NOTIMPL;
    if (header.compression != kBiBitfields) {
        switch (header.bitCount) {
        case 1:
        case 4:
        case 8:
            *format = D3DFMT_P8;
            break;
        case 16:
            *format = D3DFMT_X1R5G5B5;
            break;
        case 24:
            *format = D3DFMT_R8G8B8;
            break;
        case 32:
            *format = D3DFMT_X8R8G8B8;
            break;
        default:
            return E_FAIL;
        }
        // Run-length data is only defined for its own pixel size.
        if ((header.compression == kBiRle8 && header.bitCount != 8) ||
            (header.compression == kBiRle4 && header.bitCount != 4))
            return E_FAIL;
        return S_OK;
    }
    // The first row whose bit count and four masks all equal the file's wins. masks[3] is 0 unless
    // the header is at least 108 bytes, so a shorter header matches only layouts with no alpha.
    for (const BitfieldLayout& layout : kBitfieldLayouts) {
        if (layout.bitCount == header.bitCount && layout.red == header.masks[0] &&
            layout.green == header.masks[1] && layout.blue == header.masks[2] &&
            layout.alpha == header.masks[3]) {
            *format = layout.format;
            return S_OK;
        }
    }
    // An unlisted mask set is refused with E_FAIL, not E_NOTIMPL.
    return E_FAIL;
}

// RLE8 (nibbles false) or RLE4 (nibbles true) into a zeroed index buffer. Runs past the end of a
// row are cut at the row's end; a delta or line end past the top stops decoding. Data that ends
// before the image is finished (no end-of-bitmap code, a cut run) refuses the file.
HRESULT DecodeRle(ByteCursor& in, BmpIndexRows& out, UINT height, bool nibbles) {
    // x counts pixels within the current row. row counts from the bottom, as BmpIndexRows::PutRun
    // expects.
    uint64_t x = 0;
    uint64_t row = 0;
    while (row < height) {
        const BYTE count = in.u8();
        const BYTE value = in.u8();
        // A read past the end returns 0, so one check after both bytes covers a pair cut short.
        if (in.failed())
            return E_FAIL;
        // In an encoded run, RLE4 alternates the high and low nibble of value. For example, count
        // 5 with value 0x12 writes 1, 2, 1, 2, 1.
        if (count > 0) {
            out.PutRun(x, row, count, [&](uint64_t i) -> BYTE {
                return nibbles ? ((i & 1) ? (value & 0xF) : (value >> 4)) : value;
            });
            // x may pass the width; later runs on this row are then dropped whole by PutRun until
            // a line end or delta moves on.
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++row;
            break;
        case 1: // end of bitmap
            return S_OK;
        case 2: { // delta
            const BYTE dx = in.u8();
            const BYTE dy = in.u8();
            if (in.failed())
                return E_FAIL;
            x += dx;
            row += dy;
            break;
        }
        default: { // absolute run of `value` pixels, padded to a 16-bit boundary
            // Run data is padded to an even length. For example, RLE4 with value 5 needs 3 data
            // bytes and reads 4, while RLE8 with value 3 reads 4.
            const uint64_t dataBytes = nibbles ? (value + 1u) / 2 : value;
            const BYTE* run = in.bytes(dataBytes + (dataBytes & 1));
            if (run == nullptr)
                return E_FAIL;
            out.PutRun(x, row, value, [&](uint64_t i) -> BYTE {
                return nibbles ? ((i & 1) ? (run[i / 2] & 0xF) : (run[i / 2] >> 4)) : run[i];
            });
            x += value;
            break;
        }
        }
    }
    return S_OK;
}

} // namespace

// Checks only the 14-byte file header's magic and declared size; a declared size below the
// buffer's is accepted. The information header follows at offset 14.
HRESULT ReadBmp(SourceImage& image, const BYTE* bytes, size_t size) {
    ByteCursor file(bytes, size);
    const WORD magic = file.u16le();
    const DWORD fileSize = file.u32le();
    if (size < 14 || file.failed() || magic != 0x4D42 || fileSize > size)
        return E_FAIL;
    return ReadDib(image, bytes + 14, size - 14);
}

HRESULT ReadDib(SourceImage& image, const BYTE* bytes, size_t size) {
    ByteCursor in(bytes, size);
    DibHeader header = {};
    // Each read returns 0 past the end; the single failed() check below covers them all.
    header.headerSize = in.u32le();
    header.width = static_cast<LONG>(in.u32le());
    header.height = static_cast<LONG>(in.u32le());
    header.planes = in.u16le();
    header.bitCount = in.u16le();
    header.compression = in.u32le();
    in.skip(12); // image size, resolution
    header.coloursUsed = in.u32le();
    // Headers longer than 40 bytes are accepted. Their extra fields are read only for masks, and
    // headerSize still places the palette.
    if (size < 40 || in.failed() || header.headerSize < 40)
        return E_FAIL;

    // With coloursUsed 0, an indexed file has a full palette. For example, 4 bits gives 16
    // entries, which is 64 bytes. A nonzero count also moves the pixels for deeper files.
    uint64_t paletteEntries = header.coloursUsed;
    if (paletteEntries == 0 && header.bitCount <= 8)
        paletteEntries = uint64_t{1} << header.bitCount;
    // This sum is done in 64 bits, so a coloursUsed near 2^32 cannot wrap it below size.
    if (uint64_t{header.headerSize} + 4 * paletteEntries > size || header.planes != 1)
        return E_FAIL;
    // A negative height marks top-down rows, which only uncompressed data may use.
    const bool topDown = header.height < 0;
    if (topDown && header.compression != kBiRgb && header.compression != kBiBitfields)
        return E_FAIL;

    uint64_t pixelOffset = uint64_t{header.headerSize} + 4 * paletteEntries;
    if (header.compression == kBiBitfields) {
        // Headers of 108 bytes or more hold the masks at offset 40. Shorter headers are followed
        // by three masks, 12 bytes that push the pixels on, and the alpha mask is then taken as 0.
        if (header.headerSize >= 108) {
            in.seek(40);
        } else {
            in.seek(header.headerSize);
            pixelOffset += 12;
        }
        header.masks[0] = in.u32le();
        header.masks[1] = in.u32le();
        header.masks[2] = in.u32le();
        header.masks[3] = header.headerSize >= 108 ? in.u32le() : 0;
        if (in.failed())
            return E_FAIL;
    }
    D3DFORMAT format = D3DFMT_UNKNOWN;
    const HRESULT chosen = ChooseFormat(header, &format);
    if (FAILED(chosen))
        return chosen;

    // Widened first, so that the lowest 32-bit height has a positive counterpart.
    const uint64_t width = header.width < 0 ? 0 : static_cast<uint64_t>(header.width);
    const uint64_t height = static_cast<uint64_t>(std::abs(static_cast<int64_t>(header.height)));
    if (width > kMaxImageEdge || height > kMaxImageEdge)
        return E_FAIL;
    const UINT bitCount = header.bitCount;
    const bool indexed = bitCount <= 8;
    // Indexed output is one byte per pixel whether the file packs 1, 4 or 8 bits.
    const uint64_t outputRowBytes = indexed ? width : width * bitCount / 8;
    // Rows are padded to 4 bytes. For example, 3 pixels at 24 bits is 9 bytes, padded to 12.
    const uint64_t rowPitch = (outputRowBytes + 3) & ~uint64_t{3};
    // This is the packed row length in the file. For example, 10 pixels at 1 bit take 2 bytes with
    // a stride of 4, and 5 pixels at 4 bits take 3 bytes.
    uint64_t packedRowBytes = width * bitCount / 8;
    if (bitCount == 1)
        packedRowBytes = (width + 7) / 8;
    else if (bitCount == 4)
        packedRowBytes = (width + 1) / 2;
    const uint64_t fileStride = (packedRowBytes + 3) & ~uint64_t{3};
    if (!ImageSizeAllowed(static_cast<UINT>(width), static_cast<UINT>(height), 1,
                          indexed ? 1 : bitCount / 8))
        return E_FAIL;

    // The description is filled in before the wantPixels test, so callers that want only the size
    // still get it.
    image.format = format;
    image.width = static_cast<UINT>(width);
    image.height = static_cast<UINT>(height);
    image.depth = 1;
    image.rowPitch = static_cast<UINT>(rowPitch);
    if (!image.wantPixels)
        return S_OK;

    // Up to 256 palette entries are read, in blue, green, red order from the file, and stored red
    // first with alpha 255. Entries the file lacks are set to all 255.
    if (format == D3DFMT_P8) {
        BYTE* palette = image.AllocatePalette();
        if (palette == nullptr)
            return E_OUTOFMEMORY;
        // The palette starts right after the information header. Bit-field files never reach here,
        // since their format is never P8.
        in.seek(header.headerSize);
        for (UINT i = 0; i < 256; ++i) {
            BYTE* entry = palette + 4 * i;
            if (i < paletteEntries) {
                const BYTE* quad = in.bytes(4); // blue, green, red, reserved
                if (quad == nullptr)
                    return E_FAIL;
                entry[0] = quad[2];
                entry[1] = quad[1];
                entry[2] = quad[0];
                entry[3] = 255;
            } else {
                entry[0] = entry[1] = entry[2] = entry[3] = 255;
            }
        }
    }

    // seek flags failure when the offset lies past the end.
    in.seek(pixelOffset);
    if (in.failed())
        return E_FAIL;
    const bool uncompressed = header.compression == kBiRgb || header.compression == kBiBitfields;
    if (uncompressed) {
        // The rows must all be there; the last one may lack its padding.
        const uint64_t needed = fileStride * (height - 1) + packedRowBytes;
        if (in.remaining() < needed)
            return E_FAIL;
        // At 8 bits or more, the file's stride equals rowPitch and top-down rows are already in
        // output order, so bits points into the file bytes and nothing is copied.
        if (topDown && bitCount >= 8) {
            image.bits = in.bytes(needed);
            return S_OK;
        }
    }
    BYTE* out = image.AllocateBits(rowPitch * height);
    if (out == nullptr)
        return E_OUTOFMEMORY;
    if (!uncompressed) {
        BmpIndexRows writer(out, static_cast<UINT>(rowPitch), image.width, image.height);
        // Compression 2 selects RLE4; any other compressed value reaching here is RLE8.
        return DecodeRle(in, writer, image.height, header.compression == kBiRle4);
    }
    for (uint64_t r = 0; r < height; ++r) {
        // The last row is read without its padding, matching needed above.
        const BYTE* src = in.bytes(r + 1 < height ? fileStride : packedRowBytes);
        if (src == nullptr)
            return E_FAIL;
        // Bottom-up files are reversed: file row 0 becomes output row height - 1.
        BYTE* dst = out + (topDown ? r : height - 1 - r) * rowPitch;
        if (bitCount == 1) {
            for (uint64_t x = 0; x < width; ++x)
                dst[x] = (src[x / 8] >> (7 - x % 8)) & 1;
        } else if (bitCount == 4) {
            for (uint64_t x = 0; x < width; ++x)
                dst[x] = (x & 1) ? (src[x / 2] & 0xF) : (src[x / 2] >> 4);
        } else {
            // At 8 bits or more, bytes are copied unchanged; any padding of dst beyond
            // packedRowBytes is left as allocated.
            for (uint64_t i = 0; i < packedRowBytes; ++i)
                dst[i] = src[i];
        }
    }
    return S_OK;
}
