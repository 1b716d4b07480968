// Loading a byte vector and reading pixels back from the record, for the reader tests.
#pragma once

#include "texture/source_image.h"
#include "tests/readers/picture_builders.h"

#include <memory>
#include <vector>

struct Loaded {
    HRESULT hr = E_FAIL;
    D3DXIMAGE_INFO info = {};
    std::unique_ptr<SourceImage> image = std::make_unique<SourceImage>();
};

struct ReaderFixture {
    const char* name;
    Bytes file;
    D3DXIMAGE_FILEFORMAT fileFormat;
};

// One small valid file per reader family (the seeds of the fuzzer too).
std::vector<ReaderFixture> ReaderFixtures();

// Small files of the kinds crafted to cost a reader far more work than their size: each must be
// refused or read in time proportional to its size and picture. They are fuzzer seeds as well,
// so their pictures are small: the fuzzer keeps its pace on their mutations (the reader tests
// try the large frames).
std::vector<ReaderFixture> HostilePictures();

// Load through SourceImage::Load (the bytes must outlive the result when pixels lie in place).
Loaded LoadPicture(const Bytes& bytes, bool wantPixels = true);

// Byte `i` of row `y` of a record.
BYTE ByteAt(const SourceImage& image, UINT y, UINT i);
// The four palette bytes of entry `i` as 0xRRGGBBAA.
uint32_t PaletteEntry(const SourceImage& image, UINT i);
