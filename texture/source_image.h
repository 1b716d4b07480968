// A decoded picture file as the texture creators see it: one record per mip level per face,
// naming the pixel format, the size, the pitches and where the pixels and the palette lie.
// Nothing is converted here; the copy engine converts later. Platform-free.
#pragma once

#include "gfx/platform_types.h"
#include "texture/d3dx_texture.h"
#include "texture/surface_view.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Limits that keep a small file from asking for a huge buffer. An edge of 16384 is the largest
// texture edge any adapter offers and covers every camera picture; 2^28 bytes (64 Mi pixels of
// four bytes) is as much as one decoded picture may take in a 32-bit process whose address space
// also holds the texture, its mip chain and the staging copy.
constexpr UINT kMaxImageEdge = 16384;
constexpr uint64_t kMaxImageBytes = uint64_t{1} << 28;

// The chain owns its records: destroying the first record destroys its nextLevel and nextFace
// records and every buffer a record owns. Records whose bits or palette point into the file
// bytes (ownsBits() or ownsPalette() false) must not outlive those bytes.
class SourceImage {
  public:
    SourceImage() = default;
    SourceImage(const SourceImage&) = delete;
    SourceImage& operator=(const SourceImage&) = delete;
    ~SourceImage();

    // Tries the readers in the order BMP, PPM, DDS, JPEG, PNG, TGA, DIB; the first that accepts
    // the bytes wins. Returns S_OK or D3DXERR_INVALIDDATA (a reader's own failure code, out of
    // memory included, is never reported). On success `info`, when given, describes the first
    // record, and every record's rect covers its whole picture. With `wantPixels` false only the
    // description fields are filled. On failure the record is empty.
    HRESULT Load(const void* bytes, size_t size, D3DXIMAGE_INFO* info, bool wantPixels);

    // Frees every owned buffer and chained record and clears the record's fields.
    void Reset();

    // Allocation helpers for the readers: a zeroed buffer of `size` bytes that this record owns
    // (null when it cannot be had or exceeds kMaxImageBytes); the palette is 256 entries of red,
    // green, blue, alpha.
    BYTE* AllocateBits(uint64_t size);
    BYTE* AllocatePalette();

    bool ownsBits() const { return ownedBits_ != nullptr; }
    bool ownsPalette() const { return ownedPalette_ != nullptr; }

    // D3DFORMAT of the pixels, including the private 16-bit codes FMT_L16, FMT_A16L16,
    // FMT_R16G16B16 and FMT_A16R16G16B16.
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // The first byte of the top row; rows run top to bottom at increasing addresses.
    const BYTE* bits = nullptr;
    // 256 entries of four bytes (red, green, blue, alpha), or null.
    const BYTE* palette = nullptr;
    UINT width = 0;
    UINT height = 0;
    UINT depth = 0;
    // 0, 0, width, height, 0, depth after a successful load.
    PixelBox rect = {};
    // Bytes from one row (block row for block formats) to the next; bytes per slice, or 0 when
    // the reader does not set it.
    UINT rowPitch = 0;
    UINT slicePitch = 0;
    // Set by Load from its caller: when false a reader fills only the description fields.
    bool wantPixels = true;
    D3DRESOURCETYPE resourceType = D3DRTYPE_TEXTURE;
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
    // The next smaller mip level of the same face.
    std::unique_ptr<SourceImage> nextLevel;
    // On the first level of a face: the first level of the next cube face.
    std::unique_ptr<SourceImage> nextFace;

  private:
    struct FreeBuffer {
        void operator()(BYTE* buffer) const;
    };
    // Zeroed pages come from the system lazily, so a large picture costs only what is written.
    std::unique_ptr<BYTE[], FreeBuffer> ownedBits_;
    std::unique_ptr<BYTE[], FreeBuffer> ownedPalette_;
};

// The 8-bit standard format behind a private 16-bit one; any other code unchanged.
D3DFORMAT ToStandardFormat(D3DFORMAT format);

// The number of mip levels a face holds: 1 + the length of the nextLevel chain.
UINT CountLevels(const SourceImage& image);
