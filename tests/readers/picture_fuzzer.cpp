// libFuzzer target for SourceImage::Load: any bytes as a picture file must load or fail without
// crash, hang or leak. Every record of a successful load is checked against the memory it
// describes (first and last pixel byte of every row and the palette's ends are read, so the
// sanitizers see a description that runs past its buffer), and a load with pixels must also
// succeed without them. A row's padding up to the pitch is not read: a bitmap read in place may
// end with a last row that lacks it, and no reader of the pixels goes there.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaximumFile)
        return 0;
    SourceImage image;
    D3DXIMAGE_INFO info = {};
    if (image.Load(data, size, &info, true) != S_OK)
        return 0;
    for (const SourceImage* face = &image; face != nullptr; face = face->nextFace.get())
        for (const SourceImage* level = face; level != nullptr; level = level->nextLevel.get())
            TouchRecord(*level);
    SourceImage description;
    D3DXIMAGE_INFO described = {};
    if (description.Load(data, size, &described, false) != S_OK)
        std::abort();
    if (described.ImageFileFormat == info.ImageFileFormat &&
        (described.Width != info.Width || described.Height != info.Height ||
         described.Format != info.Format || described.MipLevels != info.MipLevels))
        std::abort();
    return 0;
}
