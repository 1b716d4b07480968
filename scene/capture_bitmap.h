// The layout of the desktop capture file: an uncompressed bottom-up BMP with an optional colour
// table, and the test for a picture that is one flat colour. Platform-free; the capture itself
// (screen, temporary file) is in desktop_capture.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kBmpHeadersSize = 54; // 14-byte file header + 40-byte information header
constexpr uint32_t kMaxColourTable = 256;

struct CaptureLayout {
    uint32_t width;
    uint32_t height;
    uint32_t bitsPerPixel;
    uint32_t colours;     // colour-table entries written after the headers
    uint32_t stride;      // bytes per row, a multiple of 4
    uint32_t imageSize;   // height x stride
    uint32_t pixelOffset; // 54 + 4 x colours
    uint32_t fileSize;    // pixelOffset + imageSize
};

// False when the numbers cannot describe a file (zero or negative sizes, a depth other than
// 1, 4, 8, 16, 24 or 32, more than 256 colours, or a file of 4 GiB or more).
bool DescribeCapture(int width, int height, int bitsPerPixel, uint32_t colours,
                     CaptureLayout* layout);

// Both headers, little-endian, as they start the file.
void WriteCaptureHeaders(const CaptureLayout& layout, uint8_t (&headers)[kBmpHeadersSize]);

// The section's colour table for an indexed display, from the display's palette: `palette` holds
// `count` entries of red, green, blue and flags (as the system gives them), `table` receives
// kMaxColourTable entries of blue, green, red, 0; entries beyond `count` are black.
void ColourTableFromPalette(const uint8_t* palette, uint32_t count,
                            uint8_t (&table)[4 * kMaxColourTable]);

// True when every pixel of the bottom-up rows holds the same colour (a blank or single-colour
// desktop). Padding bytes and the unused byte of 32-bit pixels are not compared; with a colour
// table, equal table colours count as equal. `pixels` holds layout.imageSize bytes and `table`
// layout.colours entries of blue, green, red, 0.
bool IsFlatPicture(const CaptureLayout& layout, const uint8_t* pixels, const uint8_t* table);
