// The published texture loader entry points (creation, surface and volume copies, mip
// generation) with their constants and the image description, declared by this project under
// their published names and signatures. The constants and the description exist everywhere; the
// entry points, which take Direct3D 8 objects, exist on Windows only.
#pragma once

#include "gfx/platform_types.h"

// Filters: the low byte is the kind, the high bits are modifiers.
#define D3DX_FILTER_NONE (1 << 0)
// Filter kinds are small numbers in the low byte, from 1 (none) to 5 (box), and are compared as
// values, not tested as bits.
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
// The mirror modifiers are separate bits from bit 16 up, one per axis, so they can be combined
// with a kind by OR.
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
// Sets all three per-axis mirror bits at once, the same as MIRROR_U | MIRROR_V | MIRROR_W.
#define D3DX_FILTER_MIRROR (7 << 16)
// Bit 19, above the mirror bits, so it can be combined with any kind and any mirror setting.
#define D3DX_FILTER_DITHER (8 << 16)

// The file container kinds with their fixed numeric values; FORCE_DWORD holds no format and only
// makes the enum 32 bits wide.
enum D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_FORCE_DWORD = 0x7fffffff
};

// What a picture file holds: its first level's size, its level count, its format and the kind of
// resource it describes itself as.
struct D3DXIMAGE_INFO {
    // Width, Height and Depth are the size of the file's first level, before any resizing for the
    // device.
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    // The pixel format the file stores, which may differ from the format the created resource ends
    // up with.
    D3DFORMAT Format;
    // The kind of resource the file describes itself as; creation with D3DX_DEFAULT as the type
    // follows this value.
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

#ifdef _WIN32

extern "C" {

// Inside extern "C" with WINAPI, so the names are unmangled and use the Windows calling
// convention. The A and W forms differ only in taking a narrow or a wide path string.
HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width,
                                            UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                            DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE8* ppTexture);
HRESULT WINAPI D3DXCreateTextureFromFileExW(LPDIRECT3DDEVICE8 pDevice, LPCWSTR pSrcFile, UINT Width,
                                            UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                            DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE8* ppTexture);
// Reads the image from a resource named pSrcResource in the module hSrcModule instead of from a
// file.
HRESULT WINAPI D3DXCreateTextureFromResourceExA(LPDIRECT3DDEVICE8 pDevice, HMODULE hSrcModule,
                                                LPCSTR pSrcResource, UINT Width, UINT Height,
                                                UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                PALETTEENTRY* pPalette,
                                                LPDIRECT3DTEXTURE8* ppTexture);
// Cube variants take one Size for both sides because every face is square.
HRESULT WINAPI D3DXCreateCubeTextureFromResourceExA(
    LPDIRECT3DDEVICE8 pDevice, HMODULE hSrcModule, LPCSTR pSrcResource, UINT Size, UINT MipLevels,
    DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette, LPDIRECT3DCUBETEXTURE8* ppCubeTexture);
// The file image is the SrcDataSize bytes at pSrcData, decoded as if read from a file.
HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData,
                                                   UINT SrcDataSize, UINT Width, UINT Height,
                                                   UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                   D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                   PALETTEENTRY* pPalette,
                                                   LPDIRECT3DTEXTURE8* ppTexture);
HRESULT WINAPI D3DXCreateCubeTextureFromFileInMemoryEx(
    LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize, UINT Size, UINT MipLevels,
    DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette, LPDIRECT3DCUBETEXTURE8* ppCubeTexture);

// SrcPitch is the byte distance between starts of successive source rows; the rectangles select
// the part of each side that is read and written.
HRESULT WINAPI D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE8 pDestSurface,
                                         const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                         LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcPitch,
                                         const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect,
                                         DWORD Filter, D3DCOLOR ColorKey);
// Copies between two surfaces with format conversion and filtering, the source described by a
// surface instead of raw memory, format and pitch.
HRESULT WINAPI D3DXLoadSurfaceFromSurface(LPDIRECT3DSURFACE8 pDestSurface,
                                          const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                          LPDIRECT3DSURFACE8 pSrcSurface,
                                          const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect,
                                          DWORD Filter, D3DCOLOR ColorKey);
// The volume form takes a row pitch and a slice pitch, the byte distance between successive depth
// slices, and boxes in place of rectangles.
HRESULT WINAPI D3DXLoadVolumeFromMemory(LPDIRECT3DVOLUME8 pDestVolume,
                                        const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
                                        LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcRowPitch,
                                        UINT SrcSlicePitch, const PALETTEENTRY* pSrcPalette,
                                        const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey);
HRESULT WINAPI D3DXLoadVolumeFromVolume(LPDIRECT3DVOLUME8 pDestVolume,
                                        const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
                                        LPDIRECT3DVOLUME8 pSrcVolume,
                                        const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox,
                                        DWORD Filter, D3DCOLOR ColorKey);

// Rebuilds the levels below SrcLevel from that level using Filter; pPalette serves paletted
// formats.
HRESULT WINAPI D3DXFilterTexture(LPDIRECT3DBASETEXTURE8 pBaseTexture, const PALETTEENTRY* pPalette,
                                 UINT SrcLevel, DWORD Filter);

} // extern "C"

#endif
