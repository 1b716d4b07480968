// PPM fixtures: raw and text samples, scaling from the maximum value, comments, and the broken
// variants.
#include "tests/readers/reader_test_support.h"
#include "texture/readers/image_readers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests P6 (raw bytes) and P3 (text) files, through SourceImage::Load or directly through ReadPpm,
// which answers E_FAIL where Load gives D3DXERR_INVALIDDATA. Pixel reads four record bytes back as
// 0xFFRRGGBB, so expected values read as colours. In TextCase a first pixel of 0 marks a file that
// must be refused.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The four bytes of pixel x of row y: blue, green, red, 0xFF.
uint32_t Pixel(const SourceImage& image, UINT y, UINT x) {
    // Four bytes a pixel; rowPitch steps between rows.
    const BYTE* p = image.bits + size_t{y} * image.rowPitch + 4 * x;
    // Memory order blue, green, red, 0xFF becomes 0xAARRGGBB. Bytes 0x00 0x77 0xFF 0xFF give
    // 0xFFFF7700.
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

TEST(PpmReader, RawSamplesScaleFromTheirMaximum) {
    // Maximum 15: 15 -> 255, 7 -> 7 * 255 / 15 = 119, 0 -> 0.
    const Bytes file = ByteWriter().text("P6\n3 1\n15\n").raw({15, 7, 0, 1, 2, 3, 7, 0, 15}).bytes;
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.ImageFileFormat, D3DXIFF_PPM);
    EXPECT_EQ(l.image->format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(l.image->rowPitch, 12u);
    EXPECT_EQ(Pixel(*l.image, 0, 0), 0xFFFF7700u);
    // Samples 1 2 3 at maximum 15 become 17, 34 and 51, which are 0x11 0x22 0x33.
    EXPECT_EQ(Pixel(*l.image, 0, 1), 0xFF112233u);
    EXPECT_EQ(Pixel(*l.image, 0, 2), 0xFF7700FFu);
}

TEST(PpmReader, CarriageReturnBeforeTheSeparatorIsSkipped) {
    // A single whitespace byte normally ends the header. Here the CR before the LF must be skipped
    // too, or sample 1 would shift.
    const Bytes file = ByteWriter().text("P6 1 1 255\r\n").raw({1, 2, 3}).bytes;
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(Pixel(*l.image, 0, 0), 0xFF010203u);
}

struct TextCase {
    const char* file;
    uint32_t first, last; // pixels (0, 0) and the last one; 0: refused
};

TEST(PpmReader, TextSamples) {
    // In the second case the maximum is 3, so 3 becomes 255, 1 becomes 85 (0x55) and 0 stays 0.
    const TextCase cases[] = {
        {"P3\n# a comment line\n2 1 255\n1 2 3 4 5 6", 0xFF010203, 0xFF040506},
        {"P3 1 1 # comment between tokens\n 3\n3 0 1", 0xFFFF0055, 0xFFFF0055},
        {"P3 2 1 255 1 2 3 4 5 6 7 8 9", 0xFF010203, 0xFF040506}, // ends at the last pixel
        {"P3 1 1 255# comment right after the digits\n1 2 3", 0, 0},
        {"P3 1 1 255 1 2", 0, 0},     // a sample missing
        {"P3 1 1 255 1 2 x", 0, 0},   // not a digit
        {"P3 1 1 255 1 2 256", 0, 0}, // above the maximum
        {"P3 0 1 255 1 2 3", 0, 0},   // width 0
        {"P3 1 1 0 1 2 3", 0, 0},     // maximum 0
        {"P3 1 99999999999 255 1 2 3", 0, 0},
        {"P3 16385 1 255 1 2 3", 0, 0}, // wider than the limit
    };
    for (const TextCase& c : cases) {
        const Bytes file = Text(c.file);
        Loaded l = LoadPicture(file);
        // Refused files are checked twice: through Load and through ReadPpm alone.
        if (c.first == 0) {
            EXPECT_EQ(l.hr, D3DXERR_INVALIDDATA) << c.file;
            SourceImage image;
            EXPECT_EQ(ReadPpm(image, file.data(), file.size()), E_FAIL) << c.file;
            continue;
        }
        ASSERT_EQ(l.hr, S_OK) << c.file;
        EXPECT_EQ(Pixel(*l.image, 0, 0), c.first) << c.file;
        // The last pixel of row 0 is at x = width - 1.
        EXPECT_EQ(Pixel(*l.image, 0, l.image->width - 1), c.last) << c.file;
    }
}

TEST(PpmReader, BrokenRawFilesAreRefused) {
    // The list covers a maximum above 255, the P5 magic, and a header cut after the width.
    const Bytes cases[] = {
        ByteWriter().text("P6 2 1 255\n").raw({1, 2, 3, 4, 5}).bytes, // last pixel cut
        ByteWriter().text("P6 1 1 256\n").raw({1, 1, 1, 1, 1, 1}).bytes,
        ByteWriter().text("P6 1 1 15\n").raw({16, 1, 1}).bytes, // sample above the maximum
        ByteWriter().text("P5 1 1 255\n").raw({1, 2, 3}).bytes,
        ByteWriter().text("P6 1").bytes,
    };
    for (const Bytes& file : cases) {
        SourceImage image;
        EXPECT_EQ(ReadPpm(image, file.data(), file.size()), E_FAIL)
            << std::string(file.begin(), file.begin() + 10);
    }
}

TEST(PpmReader, TinyFileAskingForAHugePictureIsRefusedBeforeAnyBuffer) {
    // The header asks for 8192 x 8192 x 3 sample bytes, but the file holds three.
    const Bytes file = ByteWriter().text("P6 8192 8192 255\n").raw({1, 2, 3}).bytes;
    SourceImage image;
    EXPECT_EQ(ReadPpm(image, file.data(), file.size()), E_FAIL);
    // No owned pixel buffer is left behind after the refusal.
    EXPECT_FALSE(image.ownsBits());
}

TEST(PpmReader, DescriptionWithoutPixels) {
    // 18 = 2 x 3 pixels x 3 samples. With wantPixels false the size is still described but bits
    // stay null.
    const Bytes file = ByteWriter().text("P6 2 3 255\n").fill(18, 9).bytes;
    Loaded l = LoadPicture(file, false);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.Width, 2u);
    EXPECT_EQ(l.info.Height, 3u);
    EXPECT_EQ(l.image->bits, nullptr);
}

} // namespace
