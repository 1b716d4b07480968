// BMP headers of the desktop capture and the flat-picture test.
#include "scene/capture_bitmap.h"

#include <cstring>

namespace {

// Little-endian, low byte first, as the BMP headers store every field.
void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

bool IsSupportedDepth(int bits) {
    constexpr int kDepths[] = {1, 4, 8, 16, 24, 32};
    for (int depth : kDepths) {
        if (bits == depth) {
            return true;
        }
    }
    return false;
}

// The colour of pixel `x` of a row: its table entry (blue, green, red) for indexed depths, its
// bytes otherwise (the unused fourth byte of 32-bit pixels left out).
uint32_t PixelColour(const CaptureLayout& layout, const uint8_t* row, uint32_t x,
                     const uint8_t* table) {
    const uint32_t bits = layout.bitsPerPixel;
    if (bits <= 8) {
        // Indexed pixels are packed from the high bits of each byte: at 4 bits, x = 3 gives bit
        // 12, byte 1 and shift 8 - 4 - 4 = 0, the low nibble; at 1 bit, x = 0 reads bit 7.
        const uint32_t bit = x * bits;
        const uint32_t shift = 8 - bits - bit % 8;
        const uint32_t index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
        if (table == nullptr || index >= layout.colours) {
            return index | 0x80000000u; // an index without an entry stays apart from colours
        }
        const uint8_t* entry = table + 4 * index;
        // Packed as blue in the low byte, then green, then red, the same order the direct depths
        // read from their bytes.
        return entry[0] | entry[1] << 8 | entry[2] << 16;
    }
    const uint8_t* p = row + x * (bits / 8);
    switch (bits) {
    case 16:
        // A 16-bit pixel is compared as its raw two bytes, without splitting it into channels.
        return p[0] | p[1] << 8;
    default: // 24 and 32
        return p[0] | p[1] << 8 | p[2] << 16;
    }
}

} // namespace

bool DescribeCapture(int width, int height, int bitsPerPixel, uint32_t colours,
                     CaptureLayout* layout) {
    if (width <= 0 || height <= 0 || !IsSupportedDepth(bitsPerPixel) || colours > kMaxColourTable) {
        return false;
    }
    // Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes. The sums run in 64 bits so large sizes cannot wrap before the size check.
    const uint64_t stride = (static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const uint64_t imageSize = stride * static_cast<uint64_t>(height);
    const uint64_t pixelOffset = kBmpHeadersSize + 4ull * colours;
    const uint64_t fileSize = pixelOffset + imageSize;
    // The file size field holds 32 bits, so a larger file cannot be described.
    if (fileSize > 0xFFFFFFFFull) {
        return false;
    }
    layout->width = static_cast<uint32_t>(width);
    layout->height = static_cast<uint32_t>(height);
    layout->bitsPerPixel = static_cast<uint32_t>(bitsPerPixel);
    layout->colours = colours;
    layout->stride = static_cast<uint32_t>(stride);
    layout->imageSize = static_cast<uint32_t>(imageSize);
    layout->pixelOffset = static_cast<uint32_t>(pixelOffset);
    layout->fileSize = static_cast<uint32_t>(fileSize);
    return true;
}

void WriteCaptureHeaders(const CaptureLayout& layout, uint8_t (&headers)[kBmpHeadersSize]) {
    // The zero fill supplies every field not written below.
    std::memset(headers, 0, sizeof headers);
    headers[0] = 'B';
    headers[1] = 'M';
    Put32(headers + 2, layout.fileSize);
    Put32(headers + 10, layout.pixelOffset);
    // 40 is the size of the information header, which follows the 14-byte file header at offset
    // 14.
    Put32(headers + 14, 40);
    Put32(headers + 18, layout.width);
    Put32(headers + 22, layout.height); // positive: bottom-up rows
    Put16(headers + 26, 1);
    Put16(headers + 28, layout.bitsPerPixel);
    // Compression, image size and both resolutions stay 0.
    Put32(headers + 46, layout.colours);
}

void ColourTableFromPalette(const uint8_t* palette, uint32_t count,
                            uint8_t (&table)[4 * kMaxColourTable]) {
    std::memset(table, 0, sizeof table);
    // Palette entries past 256 are ignored; with fewer, the rest of the table stays black from the
    // zero fill.
    const uint32_t entries = count < kMaxColourTable ? count : kMaxColourTable;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* from = palette + 4 * i;
        uint8_t* to = table + 4 * i;
        // The palette's red, green, blue order is reversed into the table's blue, green, red; the
        // fourth byte stays 0.
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
    }
}

bool IsFlatPicture(const CaptureLayout& layout, const uint8_t* pixels, const uint8_t* table) {
    // The reference is the first pixel of the first stored row, the picture's bottom row; rows are
    // stepped by the stride so their padding is never read as pixels, and the scan stops at the
    // first different colour.
    const uint32_t first = PixelColour(layout, pixels, 0, table);
    for (uint32_t y = 0; y < layout.height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * layout.stride;
        for (uint32_t x = 0; x < layout.width; ++x) {
            if (PixelColour(layout, row, x, table) != first) {
                return false;
            }
        }
    }
    return true;
}
