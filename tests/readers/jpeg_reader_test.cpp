// JPEG fixtures written by libjpeg in the test: colour and grey, baseline and progressive,
// subsampled or not, restart markers; CMYK and cut or oversized files are refused.
#include "tests/readers/reader_test_support.h"
#include "texture/readers/image_readers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr unsigned kWidth = 24;
constexpr unsigned kHeight = 16;

// A smooth picture whose red grows to the right, green downwards and blue stays at 60, so that
// a swapped channel or a flipped row shows.
Bytes Gradient(unsigned components) {
    Bytes samples;
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            const unsigned red = 20 + 8 * x, green = 30 + 12 * y;
            if (components == 1)
                samples.push_back(static_cast<BYTE>(red));
            else
                samples.insert(samples.end(),
                               {static_cast<BYTE>(red), static_cast<BYTE>(green), 60});
        }
    }
    return samples;
}

struct JpegCase {
    const char* what;
    unsigned components;
    bool progressive, subsample420;
    unsigned restartRows;
};

TEST(JpegReader, DecodesCloseToTheSourcePicture) {
    const JpegCase cases[] = {
        {"baseline 4:2:0", 3, false, true, 0},
        {"baseline 4:4:4", 3, false, false, 0},
        {"progressive 4:2:0", 3, true, true, 0},
        {"restart markers", 3, false, true, 1},
        {"grey", 1, false, false, 0},
        {"progressive grey", 1, true, false, 0},
    };
    for (const JpegCase& c : cases) {
        const Bytes source = Gradient(c.components);
        const Bytes file = EncodeJpeg(kWidth, kHeight, c.components, source, c.progressive,
                                      c.subsample420, c.restartRows);
        Loaded l = LoadPicture(file);
        ASSERT_EQ(l.hr, S_OK) << c.what;
        const SourceImage& im = *l.image;
        EXPECT_EQ(l.info.ImageFileFormat, D3DXIFF_JPG) << c.what;
        EXPECT_EQ(im.width, kWidth);
        EXPECT_EQ(im.height, kHeight);
        EXPECT_EQ(im.slicePitch, 0u);
        if (c.components == 1) {
            EXPECT_EQ(im.format, D3DFMT_L8) << c.what;
            EXPECT_EQ(im.rowPitch, kWidth);
        } else {
            EXPECT_EQ(im.format, D3DFMT_X8R8G8B8) << c.what;
            EXPECT_EQ(im.rowPitch, 4 * kWidth);
        }
        int worst = 0;
        for (unsigned y = 0; y < kHeight; ++y) {
            for (unsigned x = 0; x < kWidth; ++x) {
                const BYTE* want = &source[(y * kWidth + x) * c.components];
                if (c.components == 1) {
                    worst = std::max(worst, std::abs(ByteAt(im, y, x) - want[0]));
                    continue;
                }
                // Stored as blue, green, red, 0.
                EXPECT_EQ(ByteAt(im, y, 4 * x + 3), 0);
                for (unsigned ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::abs(ByteAt(im, y, 4 * x + 2 - ch) - want[ch]));
            }
        }
        EXPECT_LE(worst, 12) << c.what;
    }
}

TEST(JpegReader, CmykIsRefused) {
    const Bytes samples(4 * 8 * 8, 0x80);
    const Bytes file = EncodeJpeg(8, 8, 4, samples, false);
    SourceImage image;
    EXPECT_EQ(ReadJpeg(image, file.data(), file.size()), E_FAIL);
    EXPECT_EQ(LoadPicture(file).hr, D3DXERR_INVALIDDATA);
}

// The start-of-frame size fields of a libjpeg file, patched.
Bytes WithFrameSize(Bytes file, unsigned width, unsigned height) {
    for (size_t i = 2; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            file[i + 5] = static_cast<BYTE>(height >> 8);
            file[i + 6] = static_cast<BYTE>(height);
            file[i + 7] = static_cast<BYTE>(width >> 8);
            file[i + 8] = static_cast<BYTE>(width);
            return file;
        }
    }
    ADD_FAILURE() << "no frame header";
    return file;
}

TEST(JpegReader, SizesAboveTheLimitAreRefusedBeforeDecoding) {
    const Bytes file = EncodeJpeg(kWidth, kHeight, 3, Gradient(3), true);
    SourceImage image;
    const Bytes wide = WithFrameSize(file, 16385, 16);
    EXPECT_EQ(ReadJpeg(image, wide.data(), wide.size()), E_FAIL);
    // 16384 x 16384 is within each edge but far above the byte limit.
    const Bytes huge = WithFrameSize(file, 16384, 16384);
    EXPECT_EQ(ReadJpeg(image, huge.data(), huge.size()), E_FAIL);
    EXPECT_FALSE(image.ownsBits());
}

// A progressive 4:4:4 colour file keeps six bytes of coefficients a pixel against the four of its
// output: at 8192 x 8000 the output (250 MiB) is within the picture limit, the coefficients
// (375 MiB) are not, and libjpeg's own memory cap refuses the file before it allocates them.
TEST(JpegReader, CoefficientsAboveTheMemoryCapAreRefused) {
    const Bytes small = EncodeJpeg(kWidth, kHeight, 3, Gradient(3), true, false);
    const Bytes file = WithFrameSize(small, 8192, 8000);
    ASSERT_TRUE(ImageSizeAllowed(8192, 8000, 1, 4));
    SourceImage description;
    description.wantPixels = false;
    EXPECT_EQ(ReadJpeg(description, file.data(), file.size()), S_OK);
    SourceImage image;
    image.wantPixels = true;
    EXPECT_EQ(ReadJpeg(image, file.data(), file.size()), E_FAIL);
    EXPECT_FALSE(image.ownsBits());
    // 4:2:0 needs three bytes of coefficients a pixel: the same frame decodes.
    const Bytes subsampled =
        WithFrameSize(EncodeJpeg(kWidth, kHeight, 3, Gradient(3), true), 2048, 2048);
    SourceImage smaller;
    smaller.wantPixels = true;
    EXPECT_EQ(ReadJpeg(smaller, subsampled.data(), subsampled.size()), S_OK);
}

TEST(JpegReader, EveryCutFileIsRefused) {
    for (bool progressive : {false, true}) {
        const Bytes file = EncodeJpeg(kWidth, kHeight, 3, Gradient(3), progressive);
        for (size_t size = 0; size < file.size(); ++size) {
            SourceImage image;
            EXPECT_EQ(ReadJpeg(image, file.data(), size), E_FAIL)
                << "progressive " << progressive << " cut at " << size;
        }
    }
}

// Progressive files with many scans: up to 500 decode, past that the file is refused, so a small
// file of empty scans over a large frame cannot keep libjpeg walking its blocks for minutes.
TEST(JpegReader, ScanCountAboveTheLimitIsRefused) {
    struct ScanCase {
        unsigned side, scans;
        HRESULT hr;
    };
    const ScanCase cases[] = {
        {16, 1, S_OK},
        {16, 500, S_OK},
        {16, 501, E_FAIL},
        {2048, 20000, E_FAIL},
    };
    for (const ScanCase& c : cases) {
        const Bytes file = ProgressiveJpegOfEmptyScans(c.side, c.side, c.scans);
        SourceImage image;
        image.wantPixels = true;
        EXPECT_EQ(ReadJpeg(image, file.data(), file.size()), c.hr) << c.scans << " scans";
        if (c.hr != S_OK)
            continue;
        // No coefficient was ever sent: the picture is flat mid-grey.
        ASSERT_EQ(image.format, D3DFMT_L8);
        EXPECT_EQ(ByteAt(image, 0, 0), 128);
        EXPECT_EQ(ByteAt(image, c.side - 1, c.side - 1), 128);
    }
}

TEST(JpegReader, DescriptionWithoutPixels) {
    const Bytes file = EncodeJpeg(kWidth, kHeight, 1, Gradient(1), true);
    Loaded l = LoadPicture(file, false);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.Width, kWidth);
    EXPECT_EQ(l.info.Format, D3DFMT_L8);
    EXPECT_EQ(l.image->bits, nullptr);
}

} // namespace
