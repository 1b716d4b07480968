/*
 * Builds small picture files in memory for the reader tests. ByteWriter appends bytes in file
 * order, little-endian except be32, and returns itself so calls chain; the DIB, BMP, TGA and DDS
 * header builders use it to lay out fixed fields. EncodeJpeg and EncodePng have libjpeg and libpng
 * write into memory, and PngChunkWriter assembles a PNG one chunk at a time for files that libpng
 * will not write, using zlib for the CRCs and compression. NoiseBytes supplies repeatable
 * pseudo-random data.
 */
#include "tests/readers/picture_builders.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

// The cast keeps only the low 8 bits of v.
ByteWriter& ByteWriter::u8(unsigned v) {
    bytes.push_back(static_cast<BYTE>(v));
    return *this;
}
ByteWriter& ByteWriter::u16(unsigned v) {
    // Low byte first: 0x1234 becomes 34 12.
    return u8(v & 0xFF).u8((v >> 8) & 0xFF);
}
ByteWriter& ByteWriter::u32(uint32_t v) {
    // Low half first, so 0x11223344 becomes 44 33 22 11.
    return u16(v & 0xFFFF).u16(v >> 16);
}
ByteWriter& ByteWriter::be32(uint32_t v) {
    // Most significant byte first, as PNG chunk lengths and CRCs are stored.
    return u8(v >> 24).u8((v >> 16) & 0xFF).u8((v >> 8) & 0xFF).u8(v & 0xFF);
}
ByteWriter& ByteWriter::raw(std::initializer_list<unsigned> values) {
    for (unsigned v : values)
        u8(v);
    return *this;
}
ByteWriter& ByteWriter::raw(const Bytes& values) {
    bytes.insert(bytes.end(), values.begin(), values.end());
    return *this;
}
ByteWriter& ByteWriter::text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
}
// Appends count copies of the low byte of value.
ByteWriter& ByteWriter::fill(size_t count, unsigned value) {
    bytes.insert(bytes.end(), count, static_cast<BYTE>(value));
    return *this;
}

// Fields in order: size, width, height, planes 1, bitCount, compression, image size, two
// resolutions, coloursUsed and colours important, 40 bytes in all. A larger headerSize is
// zero-padded to that length; a smaller one still writes all 40 bytes. Widths and heights are cast
// to unsigned, which keeps the two's-complement bits, so a negative height is written as given.
Bytes DibHeader(int32_t width, int32_t height, unsigned bitCount, uint32_t compression,
                uint32_t coloursUsed, uint32_t headerSize) {
    ByteWriter w;
    w.u32(headerSize).u32(static_cast<uint32_t>(width)).u32(static_cast<uint32_t>(height));
    w.u16(1).u16(bitCount).u32(compression).u32(0).u32(0).u32(0).u32(coloursUsed).u32(0);
    w.fill(headerSize > 40 ? headerSize - 40 : 0, 0);
    return w.bytes;
}

Bytes WithFileHeader(const Bytes& dib) {
    ByteWriter w;
    // 14 is the length of this file header, so the size field counts it plus the whole DIB.
    w.raw({'B', 'M'}).u32(static_cast<uint32_t>(14 + dib.size())).u32(0).u32(14);
    return w.raw(dib).bytes;
}

// Writes 18 bytes: 1+1+1 type bytes, two 16-bit map fields, the entry size, four 16-bit fields
// with the origin as 0, then pixel bits and descriptor.
Bytes TgaHeader(unsigned idLength, unsigned mapType, unsigned imageType, unsigned mapFirst,
                unsigned mapLength, unsigned mapEntryBits, unsigned width, unsigned height,
                unsigned pixelBits, unsigned descriptor) {
    ByteWriter w;
    w.u8(idLength).u8(mapType).u8(imageType).u16(mapFirst).u16(mapLength).u8(mapEntryBits);
    w.u16(0).u16(0).u16(width).u16(height).u8(pixelBits).u8(descriptor);
    return w.bytes;
}

// The fields come to 4 + 28 + 44 + 16 + 16 + 20 = 128 bytes. The field after width is written as
// 0, so the reader has to work out pitches itself.
Bytes DdsHeader(const DdsHeaderFields& f) {
    ByteWriter w;
    w.text("DDS ").u32(124).u32(f.flags).u32(f.height).u32(f.width).u32(0).u32(f.depth);
    w.u32(f.mipCount).fill(44, 0);
    w.u32(f.pixelFormatSize).u32(f.pixelFlags).u32(f.fourcc).u32(f.bitCount);
    w.u32(f.masks[0]).u32(f.masks[1]).u32(f.masks[2]).u32(f.masks[3]);
    w.u32(0x1000).u32(f.caps2).u32(0).u32(0).u32(0);
    return w.bytes;
}

Bytes EncodeJpeg(unsigned width, unsigned height, unsigned components, const Bytes& samples,
                 bool progressive, bool subsample420, unsigned restartRows) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = static_cast<int>(components);
    // Any component count other than 1 or 3 is encoded as CMYK.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : (components == 3 ? JCS_RGB : JCS_CMYK);
    // Must follow in_color_space, because libjpeg chooses the default settings from it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    // With the defaults, colour files are 4:2:0. Setting every factor to 1 afterwards gives 4:4:4.
    if (components == 3 && !subsample420) {
        for (int c = 0; c < 3; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (progressive)
        jpeg_simple_progression(&cinfo);
    // 0 writes no restart markers.
    cinfo.restart_in_rows = static_cast<int>(restartRows);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        // samples must hold width x height x components interleaved bytes. Rows are handed to
        // libjpeg one at a time, at the row it asks for next.
        JSAMPROW row =
            const_cast<JSAMPROW>(samples.data() + size_t{cinfo.next_scanline} * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // jpeg_mem_dest allocated out with malloc, so it is copied here and then released with
    // std::free.
    Bytes result(out, out + outSize);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return result;
}

Bytes ProgressiveJpegOfEmptyScans(unsigned width, unsigned height, unsigned scans) {
    ByteWriter w;
    w.raw({0xFF, 0xD8});                   // start of image
    // Segment length 0x43 = 67: 2 length bytes, 1 precision/id byte and 64 entries.
    w.raw({0xFF, 0xDB, 0x00, 0x43, 0x00}); // quantisation table 0, 8-bit entries,
    w.fill(64, 1);                         // all ones
    // Frame length 0x0B = 11 covers the length, precision, height, width, component count and one
    // 3-byte component.
    w.raw({0xFF, 0xC2, 0x00, 0x0B, 0x08}); // progressive frame, 8-bit samples,
    w.u8(height >> 8).u8(height & 0xFF);   // height, big-endian
    w.u8(width >> 8).u8(width & 0xFF);     // width, big-endian
    w.raw({0x01, 0x01, 0x11, 0x00});       // one component: id 1, 1 x 1 sampling, table 0
    // Length 0x14 = 20: 2 length bytes, class/id 0x10 (AC, table 0), 16 counts and one symbol.
    w.raw({0xFF, 0xC4, 0x00, 0x14, 0x10}); // AC Huffman table 0: code counts by length,
    w.raw({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // one code of one bit
    w.u8(0x00);                                              // meaning end of block
    // Each scan: coefficients 1 to 63 of component 1 with table 0, and no entropy data.
    const Bytes scan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x00};
    // The scan length of 8 covers the length, component count, one selector pair and the 1, 63, 0
    // spectral bytes. No entropy data follows, so the next marker comes at once.
    for (unsigned i = 0; i < scans; ++i)
        w.raw(scan);
    w.raw({0xFF, 0xD9}); // end of image
    return w.bytes;
}

namespace {

// libpng write callback: the I/O pointer is the Bytes given to png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
// Nothing is buffered outside out, so there is nothing to flush.
void FlushPng(png_structp) {}

} // namespace

Bytes EncodePng(const PngDescription& d) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any write error; the structs are freed before the exception
    // leaves.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test picture");
    }
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, d.width, d.height, d.bitDepth, d.colourType,
                 d.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Only whole triples become entries, so a 7-byte palette gives two colours.
    for (size_t i = 0; i + 2 < d.palette.size(); i += 3)
        palette.push_back(png_color{d.palette[i], d.palette[i + 1], d.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_color_16 transparentColour = {};
    if (!d.transparency.empty()) {
        if (d.colourType == PNG_COLOR_TYPE_PALETTE) {
            // For a palette picture the bytes are used directly, one alpha value per entry.
            png_set_tRNS(png, info, d.transparency.data(), static_cast<int>(d.transparency.size()),
                         nullptr);
        } else {
            // Grey: one 16-bit value; RGB: three, big-endian as stored.
            auto at = [&](size_t i) {
                return static_cast<png_uint_16>(d.transparency[2 * i] << 8 |
                                                d.transparency[2 * i + 1]);
            };
            if (d.colourType == PNG_COLOR_TYPE_GRAY) {
                transparentColour.gray = at(0);
            } else {
                transparentColour.red = at(0);
                transparentColour.green = at(1);
                transparentColour.blue = at(2);
            }
            png_set_tRNS(png, info, nullptr, 0, &transparentColour);
        }
    }
    if (d.gamma > 0.0)
        png_set_gAMA(png, info, d.gamma);
    png_write_info(png, info);
    // pixels must be whole rows: a 2x3 RGB 8-bit picture has 18 bytes, 6 a row.
    const size_t rowBytes = d.pixels.size() / d.height;
    std::vector<png_bytep> rows(d.height);
    for (unsigned y = 0; y < d.height; ++y)
        rows[y] = const_cast<png_bytep>(d.pixels.data() + rowBytes * y);
    // libpng runs the Adam7 passes itself when interlacing is set, so the same full rows serve
    // both cases.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

PngChunkWriter::PngChunkWriter() : bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'} {}

PngChunkWriter& PngChunkWriter::chunk(const char type[5], const Bytes& data) {
    ByteWriter w;
    // Only the first four characters of type are written.
    w.be32(static_cast<uint32_t>(data.size())).text(std::string(type, 4)).raw(data);
    // The CRC covers the type and data but not the 4-byte length, as PNG requires. crc32(0,
    // nullptr, 0) gives zlib's starting value.
    const uLong crc =
        crc32(crc32(0, nullptr, 0), w.bytes.data() + 4, static_cast<uInt>(w.bytes.size() - 4));
    w.be32(static_cast<uint32_t>(crc));
    bytes.insert(bytes.end(), w.bytes.begin(), w.bytes.end());
    return *this;
}

PngChunkWriter& PngChunkWriter::header(uint32_t width, uint32_t height, unsigned bitDepth,
                                       unsigned colourType) {
    ByteWriter w;
    // 13 data bytes: two big-endian edges, depth, colour type, then compression, filter and
    // interlace as 0.
    w.be32(width).be32(height).u8(bitDepth).u8(colourType).u8(0).u8(0).u8(0);
    return chunk("IHDR", w.bytes);
}

PngChunkWriter& PngChunkWriter::imageData(const Bytes& rows, size_t rowBytes) {
    Bytes filtered;
    // rows is read in steps of rowBytes, so its size should be a whole multiple of rowBytes.
    for (size_t i = 0; i < rows.size(); i += rowBytes) {
        filtered.push_back(0);
        filtered.insert(filtered.end(), rows.begin() + static_cast<std::ptrdiff_t>(i),
                        rows.begin() + static_cast<std::ptrdiff_t>(i + rowBytes));
    }
    // compressBound is the largest size compress can produce. packedSize then shrinks to the real
    // length.
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()));
    packed.resize(packedSize);
    return chunk("IDAT", packed);
}

PngChunkWriter& PngChunkWriter::end() {
    // IEND has no data but still gets its length and CRC.
    return chunk("IEND", {});
}

Bytes NoiseBytes(size_t count, uint32_t seed) {
    Bytes out(count);
    for (BYTE& b : out) {
        // A 32-bit linear congruential step that wraps modulo 2^32. The top byte is taken because
        // the low bits of such a generator repeat with short periods.
        seed = seed * 1664525u + 1013904223u;
        b = BYTE(seed >> 24);
    }
    return out;
}
