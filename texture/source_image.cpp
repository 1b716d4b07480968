// Load: the readers in the order they are tried, the reset between attempts, and the
// description handed back to the creators.
#include "texture/source_image.h"

#include "texture/codecs/format_table.h"
#include "texture/readers/image_readers.h"

#include <cstdlib>
#include <cstring>

namespace {

// A reader and the file format Load stores in the record before trying it.
struct ReaderEntry {
    HRESULT (*read)(SourceImage& image, const BYTE* bytes, size_t size);
    D3DXIMAGE_FILEFORMAT fileFormat;
};

// In the order they are tried: a bare DIB has no signature, so it comes last; BMP goes first so
// that a file that is both a BMP and something else is a BMP.
constexpr ReaderEntry kReaders[] = {
    {ReadBmp, D3DXIFF_BMP}, {ReadPpm, D3DXIFF_PPM}, {ReadDds, D3DXIFF_DDS}, {ReadJpeg, D3DXIFF_JPG},
    {ReadPng, D3DXIFF_PNG}, {ReadTga, D3DXIFF_TGA}, {ReadDib, D3DXIFF_DIB},
};
static_assert(sizeof(kReaders) / sizeof(kReaders[0]) == 7, "seven readers");

// Every face, and every level of each face, gets a rect that covers its whole picture: a 64 by 32
// level gets 0, 0, 64, 32, 0, depth.
void SetRects(SourceImage* face) {
    for (; face != nullptr; face = face->nextFace.get()) {
        for (SourceImage* level = face; level != nullptr; level = level->nextLevel.get())
            level->rect = PixelBox{0, 0, level->width, level->height, 0, level->depth};
    }
}

} // namespace

SourceImage::~SourceImage() {
    // Faces and levels are released one record at a time, so a long chain does not recurse.
    while (nextFace) {
        // Each record is detached from its successor before it is destroyed, so its own destructor
        // finds an empty face chain; a face's levels are unwound the same way by that face's
        // destructor.
        std::unique_ptr<SourceImage> face = std::move(nextFace);
        nextFace = std::move(face->nextFace);
    }
    while (nextLevel) {
        std::unique_ptr<SourceImage> level = std::move(nextLevel);
        nextLevel = std::move(level->nextLevel);
    }
}

// fileFormat, resourceType and wantPixels are left alone; Load sets them after each Reset.
void SourceImage::Reset() {
    nextFace.reset();
    nextLevel.reset();
    ownedBits_.reset();
    ownedPalette_.reset();
    format = D3DFMT_UNKNOWN;
    bits = nullptr;
    palette = nullptr;
    width = height = depth = 0;
    rect = PixelBox{};
    rowPitch = slicePitch = 0;
}

void SourceImage::FreeBuffer::operator()(BYTE* buffer) const {
    std::free(buffer);
}

// Zero and over-cap sizes give null, as a failed calloc does; any earlier buffer is freed and bits
// points at the new one. 2^28 bytes pass, 2^28 + 1 do not.
BYTE* SourceImage::AllocateBits(uint64_t size) {
    if (size == 0 || size > kMaxImageBytes)
        return nullptr;
    ownedBits_.reset(static_cast<BYTE*>(std::calloc(static_cast<size_t>(size), 1)));
    bits = ownedBits_.get();
    return ownedBits_.get();
}

BYTE* SourceImage::AllocatePalette() {
    ownedPalette_.reset(static_cast<BYTE*>(std::calloc(256 * 4, 1)));
    palette = ownedPalette_.get();
    return ownedPalette_.get();
}

HRESULT SourceImage::Load(const void* bytes, size_t size, D3DXIMAGE_INFO* info,
                          bool wantPixelsFromCaller) {
    const BYTE* data = static_cast<const BYTE*>(bytes);
    bool accepted = false;
    for (const ReaderEntry& reader : kReaders) {
        // A reader that fails may have allocated buffers or set fields, so each attempt starts
        // from a cleared record.
        Reset();
        fileFormat = reader.fileFormat;
        resourceType = D3DRTYPE_TEXTURE;
        wantPixels = wantPixelsFromCaller;
        // With null data no reader runs, so Load ends in D3DXERR_INVALIDDATA.
        if (data != nullptr && SUCCEEDED(reader.read(*this, data, size))) {
            accepted = true;
            break;
        }
    }
    if (!accepted) {
        Reset();
        return D3DXERR_INVALIDDATA;
    }
    if (info != nullptr) {
        // Zeroed first so any field not set below reads 0.
        std::memset(info, 0, sizeof(*info));
        info->Width = width;
        info->Height = height;
        info->Depth = depth;
        // Counts only the first face's levels.
        info->MipLevels = CountLevels(*this);
        // A 16-bit grey PNG is reported as L8, though the record keeps FMT_L16.
        info->Format = ToStandardFormat(format);
        info->ResourceType = resourceType;
        info->ImageFileFormat = fileFormat;
    }
    SetRects(this);
    return S_OK;
}

D3DFORMAT ToStandardFormat(D3DFORMAT format) {
    switch (static_cast<DWORD>(format)) {
    case FMT_L16:
        return D3DFMT_L8;
    case FMT_A16L16:
        return D3DFMT_A8L8;
    case FMT_R16G16B16:
        return D3DFMT_R8G8B8;
    case FMT_A16R16G16B16:
        return D3DFMT_A8R8G8B8;
    default:
        return format;
    }
}

UINT CountLevels(const SourceImage& image) {
    UINT count = 1;
    for (const SourceImage* level = image.nextLevel.get(); level != nullptr;
         level = level->nextLevel.get())
        ++count;
    return count;
}

// Zero edges and edges over 16384 fail, and a bytesPerPixel of 0 counts as 1; 8192 by 8192 by 1 at
// 4 bytes is 2^28 and passes, while one row more fails.
bool ImageSizeAllowed(UINT width, UINT height, UINT depth, UINT bytesPerPixel) {
    if (width == 0 || height == 0 || depth == 0)
        return false;
    if (width > kMaxImageEdge || height > kMaxImageEdge || depth > kMaxImageEdge)
        return false;
    const uint64_t bytes = uint64_t{width} * height * depth * (bytesPerPixel ? bytesPerPixel : 1);
    return bytes <= kMaxImageBytes;
}
