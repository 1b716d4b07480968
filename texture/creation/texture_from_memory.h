// Creates a texture, volume texture or cube texture from a picture file image in memory: decode,
// settle size and format for the device, load every level, complete the mip chain. The published
// entry points all end here. Windows only.
#pragma once

#include "texture/d3dx_texture.h"

class SourceImage;

// `resourceType` is D3DRTYPE_TEXTURE, D3DRTYPE_VOLUMETEXTURE, D3DRTYPE_CUBETEXTURE, or
// D3DX_DEFAULT for the type the file declares. On success `*texture` receives the one reference
// the caller owns; on failure it is left unwritten and everything created is released.
HRESULT CreateAnyTextureFromMemory(IDirect3DDevice8* device, const void* data, UINT size,
                                   UINT width, UINT height, UINT depth, UINT mipLevels, DWORD usage,
                                   D3DFORMAT format, DWORD pool, DWORD filter, DWORD mipFilter,
                                   D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                   PALETTEENTRY* palette, DWORD resourceType,
                                   IDirect3DBaseTexture8** texture);

// The same sequence after the decoding: `image` and `info` as SourceImage::Load gave them for the
// file bytes, which must outlive the call when the image points into them. The texture is the one
// CreateAnyTextureFromMemory makes from those bytes with the same arguments.
HRESULT CreateAnyTextureFromImage(IDirect3DDevice8* device, const SourceImage& image,
                                  const D3DXIMAGE_INFO& info, UINT width, UINT height, UINT depth,
                                  UINT mipLevels, DWORD usage, D3DFORMAT format, DWORD pool,
                                  DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                  D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                  DWORD resourceType, IDirect3DBaseTexture8** texture);
