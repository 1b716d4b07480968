// libFuzzer target for SourceImage::Load: any bytes as a picture file must load or fail without
// crash, hang or leak. Every record of a successful load is checked against the memory it
// describes (first and last pixel byte of every row and the palette's ends are read, so the
// sanitizers see a description that runs past its buffer). A row's padding up to the pitch is
// not read: a bitmap read in place may end with a last row that lacks it.
//
// Each input is loaded with and without pixels, and the two are held to each other:
// - a file that loads with pixels is described too, with the same description when the same
//   reader takes it (a file a reader describes but cannot decode goes on to the next reader);
// - a file that is described but fails to load is allowed, since describing reads headers only:
//   cut or corrupt compressed data, run-length codes, too many JPEG scans and libjpeg's memory
//   cap all show only while decoding. Its failed record must still be empty;
// - when both succeed, the reader that decoded comes no earlier in the reader order than the one
//   that described.
#include "texture/source_image.h"
#include "texture/codecs/format_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaximumFile = 256 * 1024;

bool IsBlockFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
           format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}

volatile BYTE g_sink;

void TouchRecord(const SourceImage& image) {
    if (image.bits == nullptr || image.width == 0 || image.height == 0 || image.depth == 0)
        std::abort();
    const bool blocks = IsBlockFormat(image.format);
    const uint64_t rows = blocks ? (image.height + 3) / 4 : image.height;
    const uint64_t slice = image.slicePitch != 0 ? image.slicePitch : rows * image.rowPitch;
    const uint64_t pixelBytes =
        blocks ? (image.width + 3) / 4 * (image.format == D3DFMT_DXT1 ? 8 : 16)
               : (uint64_t{image.width} * FindFormatDescription(image.format).bitsPerPixel + 7) / 8;
    const uint64_t rowBytes = pixelBytes < image.rowPitch ? pixelBytes : image.rowPitch;
    for (uint64_t z = 0; z < image.depth; ++z) {
        for (uint64_t y = 0; y < rows; ++y) {
            const BYTE* row = image.bits + z * slice + y * image.rowPitch;
            g_sink = row[0];
            g_sink = row[rowBytes - 1];
        }
    }
    if (image.palette != nullptr) {
        g_sink = image.palette[0];
        g_sink = image.palette[1023];
    }
}

// The readers' order in SourceImage::Load, by file format.
int ReaderRank(D3DXIMAGE_FILEFORMAT format) {
    constexpr D3DXIMAGE_FILEFORMAT kOrder[] = {D3DXIFF_BMP, D3DXIFF_PPM, D3DXIFF_DDS, D3DXIFF_JPG,
                                               D3DXIFF_PNG, D3DXIFF_TGA, D3DXIFF_DIB};
    for (int i = 0; i < 7; ++i)
        if (kOrder[i] == format)
            return i;
    std::abort();
}

void RequireEmpty(const SourceImage& image) {
    if (image.bits != nullptr || image.palette != nullptr || image.nextLevel || image.nextFace ||
        image.width != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaximumFile)
        return 0;
    SourceImage description;
    D3DXIMAGE_INFO described = {};
    const HRESULT describedResult = description.Load(data, size, &described, false);
    if (describedResult != S_OK) {
        RequireEmpty(description);
        if (describedResult != D3DXERR_INVALIDDATA)
            std::abort();
    }
    SourceImage image;
    D3DXIMAGE_INFO info = {};
    const HRESULT loaded = image.Load(data, size, &info, true);
    if (loaded != S_OK) {
        RequireEmpty(image);
        if (loaded != D3DXERR_INVALIDDATA)
            std::abort();
        return 0;
    }
    for (const SourceImage* face = &image; face != nullptr; face = face->nextFace.get())
        for (const SourceImage* level = face; level != nullptr; level = level->nextLevel.get())
            TouchRecord(*level);
    if (describedResult != S_OK)
        std::abort();
    if (ReaderRank(info.ImageFileFormat) < ReaderRank(described.ImageFileFormat))
        std::abort();
    if (described.ImageFileFormat == info.ImageFileFormat &&
        (described.Width != info.Width || described.Height != info.Height ||
         described.Depth != info.Depth || described.Format != info.Format ||
         described.MipLevels != info.MipLevels || described.ResourceType != info.ResourceType))
        std::abort();
    return 0;
}
