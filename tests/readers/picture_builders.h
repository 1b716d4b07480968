// Builders for small picture files made inside the tests: little-endian byte writers for the
// header-only formats, and libjpeg/libpng encoders for the compressed ones.
#pragma once

#include "gfx/platform_types.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

// Appends values in file order.
struct ByteWriter {
    Bytes bytes;

    ByteWriter& u8(unsigned v);
    ByteWriter& u16(unsigned v);
    ByteWriter& u32(uint32_t v);
    ByteWriter& be32(uint32_t v);
    ByteWriter& raw(std::initializer_list<unsigned> values);
    ByteWriter& raw(const Bytes& values);
    ByteWriter& text(const std::string& s);
    ByteWriter& fill(size_t count, unsigned value);
};

// Bytes of a deterministic generator: every value turns up, in no pattern an encoder favours.
Bytes NoiseBytes(size_t count, uint32_t seed);

// A BITMAPINFOHEADER (40 bytes) with the given fields; sizes and resolution are 0.
Bytes DibHeader(int32_t width, int32_t height, unsigned bitCount, uint32_t compression,
                uint32_t coloursUsed = 0, uint32_t headerSize = 40);
// "BM", the file size and a pixel offset in front of a DIB.
Bytes WithFileHeader(const Bytes& dib);

// An 18-byte TGA header.
Bytes TgaHeader(unsigned idLength, unsigned mapType, unsigned imageType, unsigned mapFirst,
                unsigned mapLength, unsigned mapEntryBits, unsigned width, unsigned height,
                unsigned pixelBits, unsigned descriptor);

// "DDS " and a 124-byte description; the pixel-format fields as given, caps 0x1000.
struct DdsHeaderFields {
    uint32_t flags = 0x1007;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 0;
    uint32_t mipCount = 0;
    uint32_t pixelFormatSize = 32;
    uint32_t pixelFlags = 0x41;
    uint32_t fourcc = 0;
    uint32_t bitCount = 32;
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}; // red, green, blue, alpha
    uint32_t caps2 = 0;
};
Bytes DdsHeader(const DdsHeaderFields& fields);

// Interleaved 8-bit samples (1 or 3 components) as a JPEG; CMYK with 4 components.
Bytes EncodeJpeg(unsigned width, unsigned height, unsigned components, const Bytes& samples,
                 bool progressive, bool subsample420 = true, unsigned restartRows = 0);

// A grey progressive JPEG of the given size whose every scan is an empty AC scan: tables and a
// frame header, then `scans` scans with no entropy data, so that a decoder walks every block of
// the picture once per scan while the file stays a few bytes a scan.
Bytes ProgressiveJpegOfEmptyScans(unsigned width, unsigned height, unsigned scans);

// A PNG written by libpng from rows of the given colour type and bit depth (samples big-endian
// as PNG stores them); optional palette (RGB triples), tRNS bytes and file gamma.
struct PngDescription {
    unsigned width = 1;
    unsigned height = 1;
    int colourType = 2;
    int bitDepth = 8;
    Bytes pixels; // rows packed as PNG stores them, no filter byte
    Bytes palette;
    Bytes transparency;
    double gamma = 0.0;
    bool interlaced = false;
};
Bytes EncodePng(const PngDescription& description);

// A PNG assembled chunk by chunk, for what libpng will not write (a tRNS longer than the
// palette, a cut stream): the signature, then each chunk with its length and CRC.
struct PngChunkWriter {
    Bytes bytes;
    PngChunkWriter();
    PngChunkWriter& chunk(const char type[5], const Bytes& data);
    // IHDR with compression, filter and interlace 0.
    PngChunkWriter& header(uint32_t width, uint32_t height, unsigned bitDepth, unsigned colourType);
    // IDAT holding zlib-compressed rows, each prefixed with filter byte 0.
    PngChunkWriter& imageData(const Bytes& rows, size_t rowBytes);
    PngChunkWriter& end();
};
