// SourceImage::Load: the description it hands back, the reset between attempts and after a
// failure, the size limits, and cut or corrupted copies of a fixture of every reader.
#include "tests/readers/reader_test_support.h"
#include "texture/codecs/format_table.h"
#include "texture/readers/image_readers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

void ExpectEmpty(const SourceImage& image, const std::string& what) {
    EXPECT_EQ(image.bits, nullptr) << what;
    EXPECT_EQ(image.palette, nullptr) << what;
    EXPECT_FALSE(image.ownsBits()) << what;
    EXPECT_FALSE(image.ownsPalette()) << what;
    EXPECT_EQ(image.nextLevel, nullptr) << what;
    EXPECT_EQ(image.nextFace, nullptr) << what;
    EXPECT_EQ(image.width, 0u) << what;
    EXPECT_EQ(image.format, D3DFMT_UNKNOWN) << what;
}

TEST(SourceImageLoad, EachFixtureIsReadByItsReaderWithADescription) {
    for (const ReaderFixture& f : ReaderFixtures()) {
        for (bool wantPixels : {true, false}) {
            Loaded l = LoadPicture(f.file, wantPixels);
            ASSERT_EQ(l.hr, S_OK) << f.name;
            EXPECT_EQ(l.info.ImageFileFormat, f.fileFormat) << f.name;
            EXPECT_EQ(l.info.Width, l.image->width) << f.name;
            EXPECT_EQ(l.info.Height, l.image->height) << f.name;
            EXPECT_EQ(l.info.Depth, 1u) << f.name;
            EXPECT_EQ(l.info.ResourceType, D3DRTYPE_TEXTURE) << f.name;
            EXPECT_EQ(l.image->rect.right, l.image->width) << f.name;
            EXPECT_EQ(l.image->rect.bottom, l.image->height) << f.name;
            EXPECT_EQ(l.image->rect.back, 1u) << f.name;
            EXPECT_EQ(l.image->bits != nullptr, wantPixels) << f.name;
        }
    }
}

TEST(SourceImageLoad, FailureLeavesTheRecordEmptyEvenAfterASuccess) {
    const std::vector<ReaderFixture> fixtures = ReaderFixtures();
    SourceImage image;
    D3DXIMAGE_INFO info = {};
    for (const ReaderFixture& f : fixtures) {
        ASSERT_EQ(image.Load(f.file.data(), f.file.size(), &info, true), S_OK) << f.name;
        // Cut one byte short: every reader refuses (BMP and DDS at once, the others midway,
        // after they made buffers).
        const D3DXIMAGE_INFO before = info;
        EXPECT_EQ(image.Load(f.file.data(), f.file.size() - 1, &info, true), D3DXERR_INVALIDDATA)
            << f.name;
        ExpectEmpty(image, f.name);
        EXPECT_EQ(std::memcmp(&before, &info, sizeof(info)), 0) << "info written on failure";
    }
    EXPECT_EQ(image.Load(nullptr, 10, &info, true), D3DXERR_INVALIDDATA);
    EXPECT_EQ(image.Load(fixtures[0].file.data(), 0, nullptr, true), D3DXERR_INVALIDDATA);
}

TEST(SourceImageLoad, EveryCutCopyIsRefused) {
    for (const ReaderFixture& f : ReaderFixtures()) {
        for (size_t size = 0; size < f.file.size(); ++size) {
            SourceImage image;
            EXPECT_EQ(image.Load(f.file.data(), size, nullptr, true), D3DXERR_INVALIDDATA)
                << f.name << " cut at " << size;
        }
    }
}

// The fuzzer's hostile seeds end as meant: the JPEG of empty scans is described but refused when
// decoded; the BMP of overrunning runs is read, its one pixel from the first run.
TEST(SourceImageLoad, HostilePicturesAreReadOrRefusedAsMeant) {
    const std::vector<ReaderFixture> hostile = HostilePictures();
    ASSERT_EQ(hostile.size(), 2u);
    for (const ReaderFixture& f : hostile) {
        Loaded described = LoadPicture(f.file, false);
        ASSERT_EQ(described.hr, S_OK) << f.name;
        EXPECT_EQ(described.info.ImageFileFormat, f.fileFormat) << f.name;
    }
    EXPECT_EQ(LoadPicture(hostile[0].file).hr, D3DXERR_INVALIDDATA);
    Loaded runs = LoadPicture(hostile[1].file);
    ASSERT_EQ(runs.hr, S_OK);
    EXPECT_EQ(ByteAt(*runs.image, 0, 0), 1);
}

// Every byte of every fixture replaced by a few values: whatever the outcome, nothing is read
// or written out of bounds (the sanitizers watch), and what loads stays within the limits.
TEST(SourceImageLoad, CorruptedCopiesLoadOrFailCleanly) {
    for (const ReaderFixture& f : ReaderFixtures()) {
        for (size_t i = 0; i < f.file.size(); ++i) {
            for (BYTE value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                Bytes copy = f.file;
                copy[i] = value;
                SourceImage image;
                D3DXIMAGE_INFO info = {};
                const HRESULT hr = image.Load(copy.data(), copy.size(), &info, true);
                if (hr == S_OK) {
                    EXPECT_LE(info.Width, kMaxImageEdge);
                    EXPECT_LE(info.Height, kMaxImageEdge);
                    EXPECT_NE(image.bits, nullptr);
                } else {
                    EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
                    ExpectEmpty(image, f.name);
                }
            }
        }
    }
}

TEST(SourceImageLoad, EdgesUpToTheLimitAreRead) {
    // A 24-bit BMP 16384 x 1, and 16385 x 1 refused.
    for (int width : {16384, 16385}) {
        ByteWriter w;
        w.raw(DibHeader(width, 1, 24, 0)).fill((3 * width + 3) / 4 * 4, 1);
        const Bytes file = WithFileHeader(w.bytes);
        EXPECT_EQ(LoadPicture(file).hr, width <= 16384 ? S_OK : D3DXERR_INVALIDDATA) << width;
    }
    EXPECT_TRUE(ImageSizeAllowed(16384, 4096, 1, 4));
    EXPECT_FALSE(ImageSizeAllowed(16384, 4097, 1, 4));
    EXPECT_FALSE(ImageSizeAllowed(0, 1, 1, 1));
    EXPECT_FALSE(ImageSizeAllowed(1, 1, 16385, 1));
}

// A file at the edge limit and one a pixel past it, each holding every pixel byte it promises, so
// that only the limit can refuse the second.
struct EdgeCase {
    const char* what;
    Bytes (*make)(UINT side);
};

Bytes DdsOfSide(UINT width, UINT height, UINT depth) {
    DdsHeaderFields f; // L8: one byte a pixel
    f.width = width;
    f.height = height;
    f.depth = depth;
    if (depth > 1)
        f.flags |= 0x800000; // depth field valid
    f.pixelFlags = 0x20000;
    f.bitCount = 8;
    f.masks[0] = 0xFF;
    f.masks[1] = f.masks[2] = f.masks[3] = 0;
    return ByteWriter().raw(DdsHeader(f)).fill(size_t{width} * height * depth, 0x33).bytes;
}

Bytes TgaOfSide(UINT width, UINT height) {
    return ByteWriter()
        .raw(TgaHeader(0, 0, 3, 0, 0, 0, width, height, 8, 0)) // grey, 8 bits
        .fill(size_t{width} * height, 0x44)
        .bytes;
}

TEST(SourceImageLoad, EdgeLimitRefusesFilesThatHoldAllTheirPixels) {
    const EdgeCase cases[] = {
        {"DDS width", [](UINT side) { return DdsOfSide(side, 1, 1); }},
        {"DDS height", [](UINT side) { return DdsOfSide(1, side, 1); }},
        {"DDS depth", [](UINT side) { return DdsOfSide(1, 1, side); }},
        {"TGA width", [](UINT side) { return TgaOfSide(side, 1); }},
        {"TGA height", [](UINT side) { return TgaOfSide(1, side); }},
    };
    for (const EdgeCase& c : cases) {
        for (bool wantPixels : {true, false}) {
            Loaded atLimit = LoadPicture(c.make(kMaxImageEdge), wantPixels);
            ASSERT_EQ(atLimit.hr, S_OK) << c.what;
            EXPECT_EQ(atLimit.info.Width * atLimit.info.Height * atLimit.info.Depth, kMaxImageEdge)
                << c.what;
            EXPECT_EQ(LoadPicture(c.make(kMaxImageEdge + 1), wantPixels).hr, D3DXERR_INVALIDDATA)
                << c.what;
        }
    }
}

struct StandardCase {
    D3DFORMAT in, out;
};

TEST(SourceImageLoad, StandardFormatOfThePrivateSixteenBitFormats) {
    const StandardCase cases[] = {
        {FMT_L16, D3DFMT_L8},           {FMT_A16L16, D3DFMT_A8L8},
        {FMT_R16G16B16, D3DFMT_R8G8B8}, {FMT_A16R16G16B16, D3DFMT_A8R8G8B8},
        {D3DFMT_DXT5, D3DFMT_DXT5},     {D3DFMT_P8, D3DFMT_P8},
    };
    for (const StandardCase& c : cases)
        EXPECT_EQ(ToStandardFormat(c.in), c.out);
}

} // namespace
