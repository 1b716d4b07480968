#include "tests/readers/reader_test_support.h"

Loaded LoadPicture(const Bytes& bytes, bool wantPixels) {
    Loaded result;
    result.hr = result.image->Load(bytes.data(), bytes.size(), &result.info, wantPixels);
    return result;
}

BYTE ByteAt(const SourceImage& image, UINT y, UINT i) {
    return image.bits[size_t{y} * image.rowPitch + i];
}

uint32_t PaletteEntry(const SourceImage& image, UINT i) {
    const BYTE* e = image.palette + 4 * i;
    return uint32_t{e[0]} << 24 | uint32_t{e[1]} << 16 | uint32_t{e[2]} << 8 | e[3];
}
