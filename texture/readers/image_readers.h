// The seven picture file readers. Each takes the file bytes and fills the record it is given
// (format, size, pitches, and with wantPixels the pixels and palette); it never converts.
// Results: S_OK; E_FAIL for a file that is not of its kind or is broken; E_NOTIMPL for a valid
// file that uses a feature this loader does not read; E_OUTOFMEMORY.
#pragma once

#include "texture/source_image.h"

HRESULT ReadBmp(SourceImage& image, const BYTE* bytes, size_t size);
HRESULT ReadDib(SourceImage& image, const BYTE* bytes, size_t size);
HRESULT ReadTga(SourceImage& image, const BYTE* bytes, size_t size);
HRESULT ReadPpm(SourceImage& image, const BYTE* bytes, size_t size);
HRESULT ReadDds(SourceImage& image, const BYTE* bytes, size_t size);
HRESULT ReadJpeg(SourceImage& image, const BYTE* bytes, size_t size);
HRESULT ReadPng(SourceImage& image, const BYTE* bytes, size_t size);

// True when a picture of this size fits the loader's limits: no edge of 0 or above
// kMaxImageEdge, and at most kMaxImageBytes at `bytesPerPixel`.
bool ImageSizeAllowed(UINT width, UINT height, UINT depth, UINT bytesPerPixel);
