// JPEG and PNG files decoded in two steps: the header first, then every row straight into
// memory the caller lays out (the readers' own picture buffer, or a locked texture level), so
// that a texture of the picture's size and format can be filled without an intermediate
// picture. Platform-free.
#pragma once

#include "gfx/platform_types.h"
#include "texture/d3dx_texture.h"

#include <cstddef>
#include <memory>
#include <new>

// Applied to each decoded row in place (`dest` and `source` are the same row), as the copy
// engine's fast rows are.
typedef void (*RowFinish)(BYTE* dest, const BYTE* source, UINT width);

class PictureRows {
  public:
    virtual ~PictureRows() = default;

    // Whether ReadRows can write `rowFormat` itself: the picture's format, and formats whose
    // bytes the reader produces exactly as the copy engine would convert the picture's.
    virtual bool Writes(D3DFORMAT rowFormat) const = 0;

    // Starts the decoding: what must be read before the first row (all of a progressive JPEG,
    // whose coefficients are checked against the memory cap here). Once, before ReadRows.
    // S_OK; E_FAIL for a broken file.
    virtual HRESULT Start() = 0;

    // Decodes every row, top to bottom: row y goes to dest + y * pitch in `rowFormat` (one
    // Writes accepts), then `finish`, when given, runs on it. `pitch` must hold a row of
    // `rowFormat`. Once per object, after Start. S_OK; E_FAIL for a file broken after its
    // header; E_OUTOFMEMORY. On failure the rows hold whatever was decoded.
    virtual HRESULT ReadRows(BYTE* dest, size_t pitch, D3DFORMAT rowFormat, RowFinish finish) = 0;

    // The picture as SourceImage::Load describes it: format, size and tight row bytes.
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0;
    UINT height = 0;
    UINT rowBytes = 0;
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_JPG;
    // 256 entries of red, green, blue, alpha for D3DFMT_P8 pictures, otherwise null.
    const BYTE* palette = nullptr;
};

// Reads the header of a JPEG. S_OK, or the JPEG reader's failure codes.
HRESULT OpenJpegRows(const BYTE* bytes, size_t size, std::unique_ptr<PictureRows>* rows);

// Reads the header of a PNG and sets up libpng's transforms. S_OK, or the PNG reader's failure
// codes.
HRESULT OpenPngRows(const BYTE* bytes, size_t size, std::unique_ptr<PictureRows>* rows);

// Makes a `Rows` (a PictureRows with `HRESULT Open(const BYTE*, size_t)`) and opens it; the
// readers' openers above are this for their own rows.
template <typename Rows>
HRESULT OpenRowsOf(const BYTE* bytes, size_t size, std::unique_ptr<PictureRows>* rows) {
    std::unique_ptr<Rows> opened(new (std::nothrow) Rows);
    if (!opened) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = opened->Open(bytes, size);
    if (FAILED(hr)) {
        return hr;
    }
    *rows = std::move(opened);
    return S_OK;
}
