// The published texture creation entry points: files, module resources and memory images, each
// a thin door to CreateAnyTextureFromMemory.
#include "texture/d3dx_texture.h"

#include "gfx/resource_bytes.h"
#include "texture/creation/mapped_file.h"
#include "texture/creation/texture_from_memory.h"

extern "C" {

// Asks the shared routine for a plain texture with depth 1 and type D3DRTYPE_TEXTURE, then narrows
// the base texture it returns to the caller's texture type.
HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData,
                                                   UINT SrcDataSize, UINT Width, UINT Height,
                                                   UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                   D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                   PALETTEENTRY* pPalette,
                                                   LPDIRECT3DTEXTURE8* ppTexture) {
    // A null output slot is rejected before any decoding or device work, so nothing is created
    // that could not be handed back.
    if (ppTexture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    IDirect3DBaseTexture8* created = nullptr;
    // The 1 is the depth; Width, Height and MipLevels pass through unchanged, so D3DX_DEFAULT or 0
    // still reach the plan, which replaces them from the picture.
    const HRESULT hr = CreateAnyTextureFromMemory(
        pDevice, pSrcData, SrcDataSize, Width, Height, 1, MipLevels, Usage, Format, Pool, Filter,
        MipFilter, ColorKey, pSrcInfo, pPalette, D3DRTYPE_TEXTURE, &created);
    // The caller's pointer is written only on success; on failure it keeps whatever it held before
    // the call.
    if (SUCCEEDED(hr)) {
        *ppTexture = static_cast<IDirect3DTexture8*>(created);
    }
    return hr;
}

// The cube variant of the call above: the one edge length `Size` is given as both width and
// height, and the type asked for is D3DRTYPE_CUBETEXTURE.
HRESULT WINAPI D3DXCreateCubeTextureFromFileInMemoryEx(
    LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize, UINT Size, UINT MipLevels,
    DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette, LPDIRECT3DCUBETEXTURE8* ppCubeTexture) {
    if (ppCubeTexture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    IDirect3DBaseTexture8* created = nullptr;
    // Size is passed twice because a cube face is square; the creation step then uses only the
    // width as the edge length.
    const HRESULT hr = CreateAnyTextureFromMemory(
        pDevice, pSrcData, SrcDataSize, Size, Size, 1, MipLevels, Usage, Format, Pool, Filter,
        MipFilter, ColorKey, pSrcInfo, pPalette, D3DRTYPE_CUBETEXTURE, &created);
    // The static_cast relies on the returned object being of the cube type that was requested.
    if (SUCCEEDED(hr)) {
        *ppCubeTexture = static_cast<IDirect3DCubeTexture8*>(created);
    }
    return hr;
}

} // extern "C"

namespace {

// A texture from a file named in ANSI or UTF-16, as from the file's bytes in memory.
template <class Char>
HRESULT TextureFromFile(LPDIRECT3DDEVICE8 pDevice, const Char* pSrcFile, UINT Width, UINT Height,
                        UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                        DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                        PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE8* ppTexture) {
    // `file` lives until this function returns, so the bytes passed on below are read while the
    // file is still open.
    MappedFile file;
    const HRESULT hr = file.Open(pSrcFile);
    // A failure to open is returned as it stands, before the memory entry point runs, so a null
    // ppTexture with a bad file name gives the open error rather than D3DERR_INVALIDCALL.
    if (FAILED(hr)) {
        return hr;
    }
    // The file's whole contents go through the same decode and creation path as a caller's own
    // memory image.
    return D3DXCreateTextureFromFileInMemoryEx(pDevice, file.Data(), file.Size(), Width, Height,
                                               MipLevels, Usage, Format, Pool, Filter, MipFilter,
                                               ColorKey, pSrcInfo, pPalette, ppTexture);
}

} // namespace

extern "C" {

// The ANSI and UTF-16 forms share one template; the character type of the file name is the only
// difference between them.
HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width,
                                            UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                            DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE8* ppTexture) {
    return TextureFromFile(pDevice, pSrcFile, Width, Height, MipLevels, Usage, Format, Pool, Filter,
                           MipFilter, ColorKey, pSrcInfo, pPalette, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileExW(LPDIRECT3DDEVICE8 pDevice, LPCWSTR pSrcFile, UINT Width,
                                            UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                            DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE8* ppTexture) {
    return TextureFromFile(pDevice, pSrcFile, Width, Height, MipLevels, Usage, Format, Pool, Filter,
                           MipFilter, ColorKey, pSrcInfo, pPalette, ppTexture);
}

// The resource's bytes are found in the given module and then treated exactly like an image in
// memory.
HRESULT WINAPI D3DXCreateTextureFromResourceExA(LPDIRECT3DDEVICE8 pDevice, HMODULE hSrcModule,
                                                LPCSTR pSrcResource, UINT Width, UINT Height,
                                                UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                PALETTEENTRY* pPalette,
                                                LPDIRECT3DTEXTURE8* ppTexture) {
    gfx::ResourceBytes resource;
    // An error in finding or loading the resource is returned before any texture call, and so
    // before ppTexture is checked.
    const HRESULT hr = resource.Open(hSrcModule, pSrcResource, true);
    if (FAILED(hr)) {
        return hr;
    }
    return D3DXCreateTextureFromFileInMemoryEx(pDevice, resource.Data(), resource.Size(), Width,
                                               Height, MipLevels, Usage, Format, Pool, Filter,
                                               MipFilter, ColorKey, pSrcInfo, pPalette, ppTexture);
}

// Same as the resource texture entry point, but the bytes are sent to the cube memory entry point,
// which requires six faces in the picture.
HRESULT WINAPI D3DXCreateCubeTextureFromResourceExA(
    LPDIRECT3DDEVICE8 pDevice, HMODULE hSrcModule, LPCSTR pSrcResource, UINT Size, UINT MipLevels,
    DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette, LPDIRECT3DCUBETEXTURE8* ppCubeTexture) {
    gfx::ResourceBytes resource;
    const HRESULT hr = resource.Open(hSrcModule, pSrcResource, true);
    if (FAILED(hr)) {
        return hr;
    }
    return D3DXCreateCubeTextureFromFileInMemoryEx(
        pDevice, resource.Data(), resource.Size(), Size, MipLevels, Usage, Format, Pool, Filter,
        MipFilter, ColorKey, pSrcInfo, pPalette, ppCubeTexture);
}

} // extern "C"
