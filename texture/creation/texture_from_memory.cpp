// The creation sequence shared by every texture entry point.
#include "texture/creation/texture_from_memory.h"

#include "gfx/com_holder.h"
#include "texture/creation/creation_steps.h"
#include "texture/creation/level0_decode.h"
#include "texture/source_image.h"

#include <cstring>

namespace {

// What every level load shares: the filter, the colour key still to apply, and the palettes.
struct LevelColours {
    // The filter passed to every level load, file levels and resampled levels alike.
    DWORD filter;
    // The colour key still to apply at load time.
    D3DCOLOR colorKey;
    // The caller's palette for palettized results, or null.
    const PALETTEENTRY* destPalette;
    // The plan's working palette, given as the source palette for the file's pixels.
    const PALETTEENTRY* workingPalette;
};

// Fills level `level` of face `face` of `texture` from one file image.
HRESULT LoadLevel(IDirect3DBaseTexture8* texture, D3DRESOURCETYPE type, UINT face, UINT level,
                  const SourceImage& image, const LevelColours& colours) {
    // Volume levels are loaded with a box that keeps the image's front and back; surface levels
    // take only the 2-D rectangle.
    if (type == D3DRTYPE_VOLUMETEXTURE) {
        ComHolder<IDirect3DVolume8> volume;
        HRESULT hr =
            static_cast<IDirect3DVolumeTexture8*>(texture)->GetVolumeLevel(level, volume.Receive());
        if (FAILED(hr)) {
            return hr;
        }
        // D3DBOX field order is left, top, right, bottom, front, back, matching PixelBox here.
        const D3DBOX box = {image.rect.left,   image.rect.top,   image.rect.right,
                            image.rect.bottom, image.rect.front, image.rect.back};
        return D3DXLoadVolumeFromMemory(
            volume.Get(), colours.destPalette, nullptr, image.bits, image.format, image.rowPitch,
            image.slicePitch, colours.workingPalette, &box, colours.filter, colours.colorKey);
    }
    ComHolder<IDirect3DSurface8> surface;
    // For cube textures the face index is cast to D3DCUBEMAP_FACES; for plain textures `face` is
    // ignored.
    const HRESULT hr =
        type == D3DRTYPE_CUBETEXTURE
            ? static_cast<IDirect3DCubeTexture8*>(texture)->GetCubeMapSurface(
                  static_cast<D3DCUBEMAP_FACES>(face), level, surface.Receive())
            : static_cast<IDirect3DTexture8*>(texture)->GetSurfaceLevel(level, surface.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    const RECT rect = {static_cast<LONG>(image.rect.left), static_cast<LONG>(image.rect.top),
                       static_cast<LONG>(image.rect.right), static_cast<LONG>(image.rect.bottom)};
    return D3DXLoadSurfaceFromMemory(surface.Get(), colours.destPalette, nullptr, image.bits,
                                     image.format, image.rowPitch, colours.workingPalette, &rect,
                                     colours.filter, colours.colorKey);
}

// Loads the file levels of one face and, unless the mip filter completes the chain later,
// resamples the remaining levels from the smallest file level. `*fileLevels` receives how many
// levels came from the file.
HRESULT LoadFace(IDirect3DBaseTexture8* texture, D3DRESOURCETYPE type, UINT face,
                 const SourceImage& first, UINT mipLevels, bool generateByFilter,
                 const LevelColours& colours, UINT* fileLevels) {
    // `image` walks the file's level chain, and `smallest` keeps the last level actually loaded.
    const SourceImage* image = &first;
    const SourceImage* smallest = &first;
    UINT level = 0;
    // Stops at the texture's level count or at the end of the file's chain. Example: 3 file levels
    // and 5 mip levels load levels 0 to 2 from the file and set `*fileLevels` to 3.
    for (; level < mipLevels && image != nullptr; ++level, image = image->nextLevel.get()) {
        const HRESULT hr = LoadLevel(texture, type, face, level, *image, colours);
        if (FAILED(hr)) {
            return hr;
        }
        smallest = image;
    }
    *fileLevels = level;
    // When the mip filter completes the chain, the levels below the file's are left unloaded here.
    if (generateByFilter) {
        return S_OK;
    }
    for (; level < mipLevels; ++level) {
        // Continuing the example, levels 3 and 4 are each loaded from the level-2 image, scaled
        // down by the load's filter.
        const HRESULT hr = LoadLevel(texture, type, face, level, *smallest, colours);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

} // namespace

HRESULT CreateAnyTextureFromMemory(IDirect3DDevice8* device, const void* data, UINT size,
                                   UINT width, UINT height, UINT depth, UINT mipLevels, DWORD usage,
                                   D3DFORMAT format, DWORD pool, DWORD filter, DWORD mipFilter,
                                   D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                   PALETTEENTRY* palette, DWORD resourceType,
                                   IDirect3DBaseTexture8** texture) {
    // Empty data and a null output are rejected before any reader is tried.
    if (device == nullptr || data == nullptr || size == 0 || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const CreationRequest request = {width,   height,  depth,       mipLevels, usage,
                                     format,  pool,    filter,      mipFilter, colorKey,
                                     srcInfo, palette, resourceType};
    HRESULT hr;
    // The direct JPEG or PNG path runs first. When it returns false it has written nothing the
    // caller sees, so the general path below starts from the caller's values.
    if (CreatedByDecodingIntoLevel0(device, static_cast<const BYTE*>(data), size, request, texture,
                                    &hr)) {
        return hr;
    }
    D3DXIMAGE_INFO info = {};
    SourceImage image;
    hr = image.Load(data, size, &info, true);
    if (FAILED(hr)) {
        return hr;
    }
    return CreateAnyTextureFromImage(device, image, info, width, height, depth, mipLevels, usage,
                                     format, pool, filter, mipFilter, colorKey, srcInfo, palette,
                                     resourceType, texture);
}

HRESULT CreateAnyTextureFromImage(IDirect3DDevice8* device, const SourceImage& image,
                                  const D3DXIMAGE_INFO& info, UINT width, UINT height, UINT depth,
                                  UINT mipLevels, DWORD usage, D3DFORMAT format, DWORD pool,
                                  DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                  D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                  DWORD resourceType, IDirect3DBaseTexture8** texture) {
    if (device == nullptr || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The file description is written before planning, so the caller gets it even when planning or
    // creation fails.
    if (srcInfo != nullptr) {
        *srcInfo = info;
    }
    const CreationRequest request = {width,   height,  depth,       mipLevels, usage,
                                     format,  pool,    filter,      mipFilter, colorKey,
                                     srcInfo, palette, resourceType};
    CreationPlan plan;
    HRESULT hr = PlanCreation(image, info, request, &plan);
    if (FAILED(hr)) {
        return hr;
    }
    // The working palette is copied out before the device fit, so the caller sees it even when
    // that later step fails.
    if (palette != nullptr) {
        std::memcpy(palette, plan.working, sizeof(plan.working));
    }
    hr = FitPlanToDevice(device, &plan);
    if (FAILED(hr)) {
        return hr;
    }
    CreatedTexture created;
    hr = CreateTextureOfPlan(device, plan, &created);
    if (FAILED(hr)) {
        return hr;
    }

    // The caller's palette is the destination palette for palettized results, and the plan's
    // working palette is the source palette.
    const LevelColours colours = {plan.filter, plan.colorKey, palette, plan.working};
    // Starts at the full level count and ends as the minimum over all faces of the levels loaded
    // from the file.
    UINT fileLevels = plan.shape.mipLevels;
    const SourceImage* faceImage = &image;
    // `faceImage` follows the file's face chain alongside the face index; a volume or plain
    // texture has one face.
    for (UINT face = 0; face < plan.faces; ++face, faceImage = faceImage->nextFace.get()) {
        UINT faceLevels = 0;
        hr = LoadFace(created.Target(), plan.type, face, *faceImage, plan.shape.mipLevels,
                      plan.generateByFilter, colours, &faceLevels);
        if (FAILED(hr)) {
            return hr;
        }
        // Faces of one file hold the same levels; should one hold fewer, the filter starts from
        // the last level that every face has.
        fileLevels = faceLevels < fileLevels ? faceLevels : fileLevels;
    }
    // CompleteTexture gets the level count that every face has from the file.
    return CompleteTexture(device, plan, fileLevels, &created, texture);
}
