/*
 * Holds the shared helpers of the reader tests. LoadPicture runs SourceImage::Load into a Loaded.
 * ByteAt and PaletteEntry read a record's bytes back. ReaderFixtures builds one small valid file
 * per reader, and HostilePictures builds files made to cost a reader work out of proportion to
 * their size. The fixtures are assembled with the builders' ByteWriter, DibHeader, TgaHeader,
 * DdsHeader, EncodeJpeg and EncodePng.
 */
#include "tests/readers/reader_test_support.h"

Loaded LoadPicture(const Bytes& bytes, bool wantPixels) {
    Loaded result;
    // The record is allocated by Loaded's initializer and stays at the same address when result is
    // returned, since only the unique_ptr moves. hr replaces the default E_FAIL.
    result.hr = result.image->Load(bytes.data(), bytes.size(), &result.info, wantPixels);
    return result;
}

BYTE ByteAt(const SourceImage& image, UINT y, UINT i) {
    // size_t keeps y * rowPitch from wrapping in 32 bits.
    return image.bits[size_t{y} * image.rowPitch + i];
}

uint32_t PaletteEntry(const SourceImage& image, UINT i) {
    const BYTE* e = image.palette + 4 * i;
    // Bytes 1 2 3 0x40 give 0x01020340.
    return uint32_t{e[0]} << 24 | uint32_t{e[1]} << 16 | uint32_t{e[2]} << 8 | e[3];
}

std::vector<ReaderFixture> ReaderFixtures() {
    std::vector<ReaderFixture> list;
    {
        ByteWriter w; // 4-bit BMP, 3 x 2, two colours
        // Two four-byte palette entries, black and white. Each row of three 4-bit pixels takes two
        // bytes, padded to four.
        w.raw(DibHeader(3, 2, 4, 0, 2)).raw({0, 0, 0, 0, 255, 255, 255, 0});
        w.raw({0x10, 0x10, 0, 0, 0x01, 0x00, 0, 0});
        list.push_back({"bmp 4-bit", WithFileHeader(w.bytes), D3DXIFF_BMP});
    }
    {
        ByteWriter w; // RLE8 BMP, 4 x 2
        w.raw(DibHeader(4, 2, 8, 1, 2)).raw({0, 0, 0, 0, 255, 255, 255, 0});
        // BMP RLE8 codes: a run of 2 of index 1, end of line, then 3 literal pixels 1 0 1 padded
        // to an even count, then end of bitmap.
        w.raw({2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1});
        list.push_back({"bmp rle8", WithFileHeader(w.bytes), D3DXIFF_BMP});
    }
    {
        ByteWriter w; // bare DIB, 32-bit 2 x 2 bottom-up (rows without padding)
        // 16 bytes = 2 x 2 pixels x 4 bytes.
        w.raw(DibHeader(2, 2, 32, 0)).fill(16, 0x42);
        list.push_back({"dib 32-bit", w.bytes, D3DXIFF_DIB});
    }
    list.push_back({"ppm p6", ByteWriter().text("P6 2 2 255\n").fill(12, 7).bytes, D3DXIFF_PPM});
    {
        DdsHeaderFields f; // A8R8G8B8 4 x 4 with three levels
        f.width = f.height = 4;
        f.mipCount = 3;
        list.push_back(
            {"dds mips", ByteWriter().raw(DdsHeader(f)).fill(64 + 16 + 4, 3).bytes, D3DXIFF_DDS});
    }
    {
        ByteWriter w; // RLE colour-mapped TGA, 3 x 2
        w.raw(TgaHeader(1, 1, 9, 0, 2, 24, 3, 2, 8, 0)).u8(0x55);
        // Two 24-bit map entries, then TGA RLE packets: 0x82 repeats index 1 three times, and 0x02
        // gives three literal indices 0 1 0, which makes 6 = 3 x 2 pixels.
        w.raw({1, 2, 3, 4, 5, 6}).raw({0x82, 1, 0x02, 0, 1, 0});
        list.push_back({"tga rle mapped", w.bytes, D3DXIFF_TGA});
    }
    Bytes samples(3 * 16 * 16);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<BYTE>(i * 7);
    list.push_back({"jpeg baseline", EncodeJpeg(16, 16, 3, samples, false), D3DXIFF_JPG});
    list.push_back({"jpeg progressive", EncodeJpeg(16, 16, 3, samples, true), D3DXIFF_JPG});
    PngDescription png;
    png.width = png.height = 4;
    png.colourType = 3;
    png.bitDepth = 2;
    // Four 2-bit indices a byte: 0x1B gives 0 1 2 3 and 0xE4 gives 3 2 1 0.
    png.pixels = {0x1B, 0xE4, 0x1B, 0xE4};
    png.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Entry 0 gets alpha 0 and entry 1 alpha 128.
    png.transparency = {0, 128};
    png.interlaced = true;
    list.push_back({"png palette interlaced", EncodePng(png), D3DXIFF_PNG});
    return list;
}

std::vector<ReaderFixture> HostilePictures() {
    std::vector<ReaderFixture> list;
    // A 64 x 64 frame followed by 600 empty scans: refused after 500 scans.
    list.push_back({"jpeg of empty scans", ProgressiveJpegOfEmptyScans(64, 64, 600), D3DXIFF_JPG});
    {
        ByteWriter w; // RLE8 BMP, 1 x 1: 2000 runs of 255 that all pass the row's end
        w.raw(DibHeader(1, 1, 8, 1, 2)).raw({0, 0, 0, 0, 255, 255, 255, 0});
        for (int i = 0; i < 2000; ++i)
            w.raw({255, 1});
        // End of bitmap.
        w.raw({0, 1});
        list.push_back({"bmp of overrunning runs", WithFileHeader(w.bytes), D3DXIFF_BMP});
    }
    return list;
}
