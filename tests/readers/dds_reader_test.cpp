// DDS fixtures: the format table, mip chains with their pitches, cube faces, volumes, palettes,
// and the refused headers.
#include "tests/readers/reader_test_support.h"
#include "texture/readers/image_readers.h"

#include <gtest/gtest.h>

namespace {

// Names the format only by its four-character code. Pixel flag 0x4 marks the code as present, and
// the bit count and all masks are zeroed so no RGB layout can match as well. Other fields keep the
// DdsHeaderFields defaults, such as mipCount 0.
DdsHeaderFields Fourcc(const char code[5], uint32_t width, uint32_t height) {
    DdsHeaderFields f;
    f.width = width;
    f.height = height;
    f.pixelFlags = 0x4;
    f.fourcc = MAKEFOURCC(code[0], code[1], code[2], code[3]);
    f.bitCount = 0;
    f.masks[0] = f.masks[1] = f.masks[2] = f.masks[3] = 0;
    return f;
}

// The default fields describe 32-bit ARGB, so the levels take 8x2x4 = 64, 4x1x4 = 16, 8 and 4
// bytes. Each level is filled with its own byte value so that a misplaced level shows.
TEST(DdsReader, MipChainOfArgbLevelsPointsIntoTheFile) {
    DdsHeaderFields f; // A8R8G8B8
    f.width = 8;
    f.height = 2;
    f.mipCount = 4; // 8x2, 4x1, 2x1, 1x1
    ByteWriter w;
    w.raw(DdsHeader(f));
    const size_t levelBytes[] = {64, 16, 8, 4};
    for (unsigned level = 0; level < 4; ++level)
        w.fill(levelBytes[level], level + 1);
    const Bytes file = w.bytes;
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.MipLevels, 4u);
    EXPECT_EQ(l.info.ResourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(l.info.ImageFileFormat, D3DXIFF_DDS);
    const UINT widths[] = {8, 4, 2, 1}, heights[] = {2, 1, 1, 1};
    const SourceImage* level = l.image.get();
    // Pixels begin after the 4-byte magic and the 124-byte description that DdsHeader writes.
    size_t offset = 128;
    for (unsigned i = 0; i < 4; ++i, level = level->nextLevel.get()) {
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(level->width, widths[i]);
        EXPECT_EQ(level->height, heights[i]);
        EXPECT_EQ(level->rowPitch, 4 * widths[i]);
        EXPECT_EQ(level->slicePitch, 4 * widths[i] * heights[i]);
        // Comparing addresses inside file checks that the reader points into the buffer instead of
        // copying it.
        EXPECT_EQ(level->bits, file.data() + offset);
        EXPECT_FALSE(level->ownsBits());
        EXPECT_EQ(level->rect.right, widths[i]);
        EXPECT_EQ(level->rect.bottom, heights[i]);
        EXPECT_EQ(level->rect.back, 1u);
        offset += levelBytes[i];
    }
    EXPECT_EQ(level, nullptr);
}

TEST(DdsReader, CubeOfSixDxt5FacesChainsByFace) {
    DdsHeaderFields f = Fourcc("DXT5", 256, 256);
    // 0xFE00 is the cube bit 0x200 plus the six face bits 0x400 through 0x8000.
    f.caps2 = 0xFE00; // cube map and all six faces
    ByteWriter w;
    w.raw(DdsHeader(f));
    for (unsigned face = 0; face < 6; ++face)
        w.fill(64 * 64 * 16, face);
    const Bytes file = w.bytes;
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.ResourceType, D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(l.info.Format, D3DFMT_DXT5);
    unsigned faces = 0;
    // Faces follow one another in file order. With mipCount 0 each face has a single level.
    for (const SourceImage* face = l.image.get(); face; face = face->nextFace.get(), ++faces) {
        EXPECT_EQ(face->rowPitch, 1024u);
        EXPECT_EQ(face->nextLevel, nullptr);
        EXPECT_EQ(face->bits, file.data() + 128 + faces * 65536u);
        EXPECT_EQ(face->resourceType, D3DRTYPE_CUBETEXTURE);
    }
    EXPECT_EQ(faces, 6u);
}

struct PitchCase {
    const char* fourcc;
    UINT width, height, rowPitch, slicePitch;
};

// Block formats round each edge up to whole 4x4 blocks of 8 bytes (DXT1) or 16 bytes (DXT2 to
// DXT5). DXT1 at 5x3 is two blocks by one, 16 bytes; DXT4 at 8x8 is 32 bytes a row over two block
// rows, 64 bytes. YUY2 and UYVY pack two pixels in four bytes, so YUY2 at width 3 rounds up to 4
// pixels: 8 bytes a row, 16 for two rows.
TEST(DdsReader, PitchesOfBlockAndPackedFormats) {
    const PitchCase cases[] = {
        {"DXT1", 5, 3, 16, 16}, {"DXT2", 5, 3, 32, 32}, {"DXT3", 1, 1, 16, 16},
        {"DXT4", 8, 8, 32, 64}, {"DXT5", 6, 4, 32, 32}, {"YUY2", 3, 2, 8, 16},
        {"UYVY", 4, 1, 8, 8},
    };
    for (const PitchCase& c : cases) {
        ByteWriter w;
        // The file holds exactly slicePitch pixel bytes, so the load passes only if the reader's
        // size calculation matches the table.
        w.raw(DdsHeader(Fourcc(c.fourcc, c.width, c.height))).fill(c.slicePitch, 0);
        Loaded l = LoadPicture(w.bytes);
        ASSERT_EQ(l.hr, S_OK) << c.fourcc;
        EXPECT_EQ(l.image->rowPitch, c.rowPitch) << c.fourcc;
        EXPECT_EQ(l.image->slicePitch, c.slicePitch) << c.fourcc;
        // One byte fewer than the level needs.
        Bytes cut = w.bytes;
        cut.pop_back();
        EXPECT_EQ(LoadPicture(cut).hr, D3DXERR_INVALIDDATA) << c.fourcc;
    }
}

struct MaskCase {
    uint32_t flags, bitCount, red, green, blue, alpha;
    D3DFORMAT format; // D3DFMT_UNKNOWN: refused
};

// Each case is a default 1x1 header read by ReadDds directly, so a refusal shows as its E_FAIL and
// one pixel's row pitch is bitCount / 8 (24 bits give 3).
TEST(DdsReader, PixelFormatTable) {
    const MaskCase cases[] = {
        {0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
        {0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
        {0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
        {0x40, 8, 0xE0, 0x1C, 0x3, 0, D3DFMT_R3G3B2},
        {0x2, 8, 0, 0, 0, 0xFF, D3DFMT_A8},
        {0x40, 32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16},
        {0x20000, 8, 0xFF, 0, 0, 0, D3DFMT_L8},
        {0x20001, 8, 0xF, 0, 0, 0xF0, D3DFMT_A4L4},
        {0x80000, 16, 0xFF, 0xFF00, 0, 0, D3DFMT_V8U8},
        {0x40000, 16, 0x1F, 0x3E0, 0xFC00, 0, D3DFMT_L6V5U5},
        {0x80001, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_A2W10V10U10},
        {0x400, 16, 0, 0xFFFF, 0, 0, D3DFMT_D16_LOCKABLE},
        // Masks that the flags do not name are not compared.
        {0x2, 8, 0x12, 0x34, 0x56, 0xFF, D3DFMT_A8},
        // The right masks with an extra flag (alpha pixels on an X8R8G8B8 layout).
        {0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_UNKNOWN},
        {0x40, 32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_UNKNOWN}, // red and blue exchanged
        {0x40, 16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    };
    for (const MaskCase& c : cases) {
        DdsHeaderFields f;
        f.pixelFlags = c.flags;
        f.bitCount = c.bitCount;
        f.masks[0] = c.red;
        f.masks[1] = c.green;
        f.masks[2] = c.blue;
        f.masks[3] = c.alpha;
        ByteWriter w;
        // Four bytes cover one pixel of the widest layout, so no accepted case fails for lack of
        // data.
        w.raw(DdsHeader(f)).fill(4, 0);
        SourceImage image;
        const HRESULT hr = ReadDds(image, w.bytes.data(), w.bytes.size());
        if (c.format == D3DFMT_UNKNOWN) {
            EXPECT_EQ(hr, E_FAIL) << std::hex << c.flags << " " << c.red;
        } else {
            ASSERT_EQ(hr, S_OK) << std::hex << c.flags << " " << c.red;
            EXPECT_EQ(image.format, c.format);
            EXPECT_EQ(image.rowPitch, c.bitCount / 8);
        }
    }
}

// A 2x1 picture with 8 bits and flag 0x20 reads as P8. Its 1024-byte palette sits straight after
// the header, so the two pixels start at 128 + 1024 = 1152.
TEST(DdsReader, PaletteFollowsTheHeaderInPlace) {
    DdsHeaderFields f;
    f.width = 2;
    f.pixelFlags = 0x20;
    f.bitCount = 8;
    f.masks[0] = f.masks[1] = f.masks[2] = f.masks[3] = 0;
    ByteWriter w;
    w.raw(DdsHeader(f)).fill(1024, 0x33).raw({1, 2});
    const Bytes file = w.bytes;
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.image->format, D3DFMT_P8);
    EXPECT_EQ(l.image->palette, file.data() + 128);
    EXPECT_EQ(l.image->bits, file.data() + 1152);
    // Keeping only 1000 palette bytes and no pixels must be refused, not read past the end.
    const Bytes noPalette(file.begin(), file.begin() + 128 + 1000);
    EXPECT_EQ(LoadPicture(noPalette).hr, D3DXERR_INVALIDDATA);
}

TEST(DdsReader, VolumeLevelsHoldEverySlice) {
    DdsHeaderFields f; // A8R8G8B8, 2 x 2 x 4, two levels
    f.flags |= 0x800000;
    f.width = f.height = 2;
    f.depth = 4;
    f.mipCount = 2;
    ByteWriter w;
    // Level 0 holds all four 2x2 slices, 2 x 2 x 4 x 4 = 64 bytes. Level 1 is 1x1x2, 8 bytes, and
    // starts right after it, at bits + 64.
    w.raw(DdsHeader(f)).fill(2 * 2 * 4 * 4, 1).fill(1 * 1 * 2 * 4, 2);
    Loaded l = LoadPicture(w.bytes);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.ResourceType, D3DRTYPE_VOLUMETEXTURE);
    EXPECT_EQ(l.info.Depth, 4u);
    ASSERT_NE(l.image->nextLevel, nullptr);
    EXPECT_EQ(l.image->nextLevel->depth, 2u);
    EXPECT_EQ(l.image->nextLevel->rect.back, 2u);
    EXPECT_EQ(l.image->nextLevel->bits, l.image->bits + 64);
    Bytes cut = w.bytes;
    cut.pop_back();
    // Dropping the last byte of level 1 must fail, so the size check covers every level.
    EXPECT_EQ(LoadPicture(cut).hr, D3DXERR_INVALIDDATA);
}

struct RefusedDds {
    const char* what;
    DdsHeaderFields fields;
};

// Each header is followed by 4096 zero bytes, so a refusal comes from the header fields and not
// from a shortage of data.
TEST(DdsReader, RefusedHeaders) {
    DdsHeaderFields someFaces;
    someFaces.caps2 = 0x0600; // cube map with only the positive-x face
    DdsHeaderFields smallFormat;
    smallFormat.pixelFormatSize = 24;
    DdsHeaderFields wide;
    wide.width = 16385;
    DdsHeaderFields manyLevels;
    manyLevels.mipCount = 33;
    const RefusedDds cases[] = {
        {"only some cube faces", someFaces},
        {"pixel format size other than 32", smallFormat},
        {"wider than the limit", wide},
        {"more levels than any size needs", manyLevels},
    };
    for (const RefusedDds& c : cases) {
        ByteWriter w;
        w.raw(DdsHeader(c.fields)).fill(4096, 0);
        SourceImage image;
        EXPECT_EQ(ReadDds(image, w.bytes.data(), w.bytes.size()), E_FAIL) << c.what;
    }
    // A header one byte short.
    Bytes header = DdsHeader(DdsHeaderFields());
    header.pop_back();
    SourceImage image;
    EXPECT_EQ(ReadDds(image, header.data(), header.size()), E_FAIL);
}

// With mipCount 0 the 4x4 ARGB picture is a single level of 4 x 4 x 4 = 64 bytes.
TEST(DdsReader, MipCountZeroIsOneLevel) {
    DdsHeaderFields f;
    f.width = f.height = 4;
    ByteWriter w;
    w.raw(DdsHeader(f)).fill(64, 0);
    Loaded l = LoadPicture(w.bytes);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.MipLevels, 1u);
    EXPECT_EQ(l.image->nextLevel, nullptr);
}

} // namespace
