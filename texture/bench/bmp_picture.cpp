// Benchmark pictures: only what the preview bitmap needs (BITMAPINFOHEADER, 24 bits, BI_RGB).
#include "bmp_picture.h"

#include <fstream>
#include <iterator>

namespace {
// ReadBmp24 reads the whole file, checks the 54-byte header for the "BM" signature, 24 bits per
// pixel and no compression, then turns bottom-up BGR rows into top-down RGBA with alpha 255. Le
// reads a little-endian field and treats bytes past the end of the data as zero.
uint32_t Le(const std::vector<uint8_t>& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | (at + i < d.size() ? d[at + i] : 0);
    }
    return v;
}
} // namespace

bool ReadBmp24(const std::string& path, RgbaPicture& picture) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(file)),
                                 std::istreambuf_iterator<char>());
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M' || Le(d, 28, 2) != 24 || Le(d, 30, 4) != 0) {
        return false;
    }
    const uint32_t offset = Le(d, 10, 4);
    const int32_t width = int32_t(Le(d, 18, 4));
    const int32_t height = int32_t(Le(d, 22, 4));
    // Negative heights (top-down files) and sides over 4096 are rejected.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        return false;
    }
    // Rows are padded to 4 bytes: a width of 5 gives 15 bytes, rounded up to a 16-byte pitch.
    const size_t pitch = (size_t(width) * 3 + 3) & ~size_t(3);
    if (offset + pitch * height > d.size()) {
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(size_t(width) * height * 4, 255);
    for (int y = 0; y < height; ++y) {
        // The file stores the bottom row first, so picture row y reads file row height - 1 - y.
        const uint8_t* row = d.data() + offset + pitch * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &picture.rgba[(size_t(y) * width + x) * 4];
            p[0] = row[3 * x + 2];
            p[1] = row[3 * x + 1];
            p[2] = row[3 * x];
        }
    }
    return true;
}
