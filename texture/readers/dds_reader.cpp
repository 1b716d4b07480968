// DirectDraw surface files: the pixel-format table, cube faces, mip levels and volume slices.
// Every record points into the file bytes; nothing is copied.
#include "texture/readers/byte_cursor.h"
#include "texture/readers/image_readers.h"

#include <new>

namespace {

constexpr DWORD kMagic = 0x20534444; // "DDS "
// When this header flag is set, the file is a volume and depthField is used.
constexpr DWORD kDdsdDepth = 0x800000;
constexpr DWORD kCubeFaces = 0xFC00; // DDSCAPS2_CUBEMAP_POSITIVEX .. NEGATIVEZ
constexpr DWORD kDdpfFourcc = 0x4;
// Which pixel-format flags make which fields count in a match.
constexpr DWORD kBitCountFlags = 0xC4462;
constexpr DWORD kRedMaskFlags = 0xE4040;
constexpr DWORD kGreenMaskFlags = 0xC4440;
constexpr DWORD kBlueMaskFlags = 0xC4040;
constexpr DWORD kAlphaMaskFlags = 0x80003;
// The largest mip count that any size within the limits can hold.
constexpr DWORD kMaxLevels = 32;

// Serves both as a table row and as the pixel format read from the file; the file's copy never
// sets format.
struct DdsPixelFormat {
    D3DFORMAT format;
    DWORD flags;
    DWORD fourcc;
    DWORD bitCount;
    DWORD red, green, blue, alpha;
};

// In the order they are matched: the first row that fits wins.
constexpr DdsPixelFormat kDdsFormats[] = {
    {D3DFMT_R8G8B8, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_A8R8G8B8, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {D3DFMT_X8R8G8B8, 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_R5G6B5, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0},
    {D3DFMT_X1R5G5B5, 0x40, 0, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {D3DFMT_A8P8, 0x21, 0, 16, 0, 0, 0, 0xFF00},
    {D3DFMT_P8, 0x20, 0, 8, 0, 0, 0, 0},
    {D3DFMT_A1R5G5B5, 0x41, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {D3DFMT_A4R4G4B4, 0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {D3DFMT_R3G3B2, 0x40, 0, 8, 0xE0, 0x1C, 0x3, 0},
    {D3DFMT_A8, 0x2, 0, 8, 0, 0, 0, 0xFF},
    {D3DFMT_A8R3G3B2, 0x41, 0, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {D3DFMT_X4R4G4B4, 0x40, 0, 16, 0xF00, 0xF0, 0xF, 0},
    {D3DFMT_A2B10G10R10, 0x41, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {D3DFMT_G16R16, 0x40, 0, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    {D3DFMT_L8, 0x20000, 0, 8, 0xFF, 0, 0, 0},
    {D3DFMT_A8L8, 0x20001, 0, 16, 0xFF, 0, 0, 0xFF00},
    {D3DFMT_A4L4, 0x20001, 0, 8, 0xF, 0, 0, 0xF0},
    {D3DFMT_V8U8, 0x80000, 0, 16, 0xFF, 0xFF00, 0, 0},
    {D3DFMT_L6V5U5, 0x40000, 0, 16, 0x1F, 0x3E0, 0xFC00, 0},
    {D3DFMT_X8L8V8U8, 0x40000, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {D3DFMT_Q8W8V8U8, 0x80000, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {D3DFMT_V16U16, 0x80000, 0, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    {D3DFMT_W11V11U10, 0x80000, 0, 32, 0x3FF, 0x1FFC00, 0xFFE00000, 0},
    {D3DFMT_A2W10V10U10, 0x80001, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {D3DFMT_UYVY, 0x4, D3DFMT_UYVY, 0, 0, 0, 0, 0},
    {D3DFMT_YUY2, 0x4, D3DFMT_YUY2, 0, 0, 0, 0, 0},
    {D3DFMT_DXT1, 0x4, D3DFMT_DXT1, 0, 0, 0, 0, 0},
    {D3DFMT_DXT2, 0x4, D3DFMT_DXT2, 0, 0, 0, 0, 0},
    {D3DFMT_DXT3, 0x4, D3DFMT_DXT3, 0, 0, 0, 0, 0},
    {D3DFMT_DXT4, 0x4, D3DFMT_DXT4, 0, 0, 0, 0, 0},
    {D3DFMT_DXT5, 0x4, D3DFMT_DXT5, 0, 0, 0, 0, 0},
    {D3DFMT_D16_LOCKABLE, 0x400, 0, 16, 0, 0xFFFF, 0, 0},
};
// Holds the table's row count fixed, so adding or removing a row must change this count.
static_assert(sizeof(kDdsFormats) / sizeof(kDdsFormats[0]) == 33, "33 DDS formats");

// flags must equal the row's exactly. After that, each field is compared only if the file's flags
// share a bit with that field's mask. For example, flags 0x4 compare only fourcc, so a DXT1 file
// matches whatever bit count it states.
const DdsPixelFormat* MatchFormat(const DdsPixelFormat& file) {
    for (const DdsPixelFormat& row : kDdsFormats) {
        if (row.flags != file.flags)
            continue;
        const DWORD f = file.flags;
        if (((f & kDdpfFourcc) && row.fourcc != file.fourcc) ||
            ((f & kBitCountFlags) && row.bitCount != file.bitCount) ||
            ((f & kRedMaskFlags) && row.red != file.red) ||
            ((f & kGreenMaskFlags) && row.green != file.green) ||
            ((f & kBlueMaskFlags) && row.blue != file.blue) ||
            ((f & kAlphaMaskFlags) && row.alpha != file.alpha))
            continue;
        return &row;
    }
    return nullptr;
}

// Row and slice pitches of one level.
void LevelPitches(const DdsPixelFormat& row, uint64_t w, uint64_t h, uint64_t* rowPitch,
                  uint64_t* slicePitch) {
    // For example, DXT1 at 10x6 gives 3 blocks of 8 bytes, a row pitch of 24 and a slice of 48.
    // YUY2 at 5 pixels gives a row pitch of 12. Other formats are not padded: R8G8B8 at 5 pixels
    // gives 15.
    switch (row.format) {
    case D3DFMT_DXT1:
        *rowPitch = (w + 3) / 4 * 8;
        *slicePitch = *rowPitch * ((h + 3) / 4);
        return;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        *rowPitch = (w + 3) / 4 * 16;
        *slicePitch = *rowPitch * ((h + 3) / 4);
        return;
    case D3DFMT_YUY2:
    case D3DFMT_UYVY:
        *rowPitch = (w + 1) / 2 * 4;
        *slicePitch = *rowPitch * h;
        return;
    default:
        *rowPitch = row.bitCount / 8 * w;
        *slicePitch = *rowPitch * h;
        return;
    }
}

} // namespace

// After the magic comes a 128-byte header whose fields sit at fixed offsets. Then come an optional
// 1024-byte palette and the data, face by face, each face holding all its levels and each level
// holding d slices.
HRESULT ReadDds(SourceImage& image, const BYTE* bytes, size_t size) {
    ByteCursor in(bytes, size);
    const DWORD magic = in.u32le();
    // size <= 3 guards the subtraction; together the two tests require at least 128 bytes.
    if (size <= 3 || in.failed() || magic != kMagic || size - 4 <= 123)
        return E_FAIL;
    in.skip(4); // description size
    const DWORD flags = in.u32le();
    const DWORD height = in.u32le();
    const DWORD width = in.u32le();
    in.skip(4); // pitch or linear size
    const DWORD depthField = in.u32le();
    const DWORD mipCount = in.u32le();
    // The pixel format record begins at offset 76.
    in.seek(76);
    const DWORD pixelFormatSize = in.u32le();
    DdsPixelFormat file = {};
    file.flags = in.u32le();
    file.fourcc = in.u32le();
    file.bitCount = in.u32le();
    file.red = in.u32le();
    file.green = in.u32le();
    file.blue = in.u32le();
    file.alpha = in.u32le();
    in.skip(4); // caps
    const DWORD caps2 = in.u32le();
    // The data starts at offset 128. One failed() check covers every header read.
    in.seek(128);
    if (in.failed())
        return E_FAIL;

    const bool volume = (flags & kDdsdDepth) != 0;
    // depthField counts only for volumes, and 0 there means 1.
    const DWORD depth = volume && depthField != 0 ? depthField : 1;
    UINT faces = 1;
    // Either all six cube faces are present or none; a partial set is refused.
    if ((caps2 & kCubeFaces) == kCubeFaces)
        faces = 6;
    else if ((caps2 & kCubeFaces) != 0)
        return E_FAIL;
    // A mip count of 0 means a single level.
    const DWORD levels = mipCount == 0 ? 1 : mipCount;
    // The pixel format record must state a size of 32 before it is matched.
    const DdsPixelFormat* row = pixelFormatSize == 32 ? MatchFormat(file) : nullptr;
    if (row == nullptr || levels > kMaxLevels)
        return E_FAIL;
    // Block formats take at most a byte per pixel; the others their own size.
    if (!ImageSizeAllowed(width, height, depth, row->bitCount / 8))
        return E_FAIL;

    // The volume flag wins over cube faces when both are set.
    image.resourceType =
        volume ? D3DRTYPE_VOLUMETEXTURE : (faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE);
    if (row->format == D3DFMT_P8 || row->format == D3DFMT_A8P8) {
        // The palette points into the file bytes and is shared by every face and level.
        image.palette = in.bytes(1024);
        if (image.palette == nullptr)
            return E_FAIL;
    }

    // The caller's record is face 0, level 0; the rest hang off it.
    SourceImage* faceFirst = &image;
    for (UINT face = 0; face < faces; ++face) {
        if (face > 0) {
            // Each further face hangs off the previous face's first level. Records already linked
            // stay attached to image if a later step fails.
            faceFirst->nextFace.reset(new (std::nothrow) SourceImage);
            if (!faceFirst->nextFace)
                return E_OUTOFMEMORY;
            faceFirst = faceFirst->nextFace.get();
        }
        SourceImage* level = faceFirst;
        uint64_t w = width, h = height, d = depth;
        for (DWORD i = 0; i < levels; ++i) {
            if (i > 0) {
                level->nextLevel.reset(new (std::nothrow) SourceImage);
                if (!level->nextLevel)
                    return E_OUTOFMEMORY;
                level = level->nextLevel.get();
            }
            uint64_t rowPitch = 0, slicePitch = 0;
            LevelPitches(*row, w, h, &rowPitch, &slicePitch);
            // Each level's data follows the previous level's. A file cut short fails here, even
            // when pixels are not wanted.
            const BYTE* data = in.bytes(d * slicePitch);
            if (data == nullptr)
                return E_FAIL;
            level->format = row->format;
            level->width = static_cast<UINT>(w);
            level->height = static_cast<UINT>(h);
            level->depth = static_cast<UINT>(d);
            level->rowPitch = static_cast<UINT>(rowPitch);
            level->slicePitch = static_cast<UINT>(slicePitch);
            level->resourceType = image.resourceType;
            // Every record repeats the caller's settings, so each level can be read on its own.
            level->fileFormat = image.fileFormat;
            level->wantPixels = image.wantPixels;
            level->palette = image.palette;
            level->bits = image.wantPixels ? data : nullptr;
            // Each edge halves, rounding down, to no less than 1. For example, 10x6 becomes 5x3,
            // then 2x1, then 1x1.
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
            d = d > 1 ? d / 2 : 1;
        }
    }
    return S_OK;
}
