// The creation sequence shared by every texture entry point.
#include "texture/creation/texture_from_memory.h"

#include "gfx/com_holder.h"
#include "texture/creation/device_format_search.h"
#include "texture/creation/resource_requirements.h"
#include "texture/creation/texture_size_rules.h"
#include "texture/codecs/format_table.h"
#include "texture/source_image.h"

#include <cstring>

namespace {

constexpr DWORD kDefaultFilter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
constexpr DWORD kDefaultMipFilter = D3DX_FILTER_BOX;
constexpr UINT kCubeFaces = 6;
constexpr UINT kPaletteEntries = 256;
constexpr DWORD kNoPaletteEntry = 0xFFFFFFFFu;

// What every level load shares: the filter, the colour key still to apply, and the palettes.
struct LevelColours {
    DWORD filter;
    D3DCOLOR colorKey;
    // The caller's palette for palettized results, or null.
    const PALETTEENTRY* destPalette;
    const PALETTEENTRY* workingPalette;
};

UINT CountFaces(const SourceImage& image) {
    UINT faces = 0;
    for (const SourceImage* face = &image; face != nullptr; face = face->nextFace.get()) {
        ++faces;
    }
    return faces;
}

// The colour key in palette byte order: red and blue exchanged.
DWORD KeyAsPaletteEntry(D3DCOLOR key) {
    return (key & 0xFF00FF00u) | ((key & 0xFFu) << 16) | ((key >> 16) & 0xFFu);
}

DWORD EntryValue(const PALETTEENTRY& entry) {
    DWORD value;
    std::memcpy(&value, &entry, sizeof(value));
    return value;
}

// Step 6 of the sequence: the format to ask the device for when the caller left it open.
D3DFORMAT FormatFromImage(const SourceImage& image, D3DCOLOR colorKey, DWORD usage,
                          D3DRESOURCETYPE type, DWORD pool) {
    D3DFORMAT format = image.format;
    const FormatDescription& described = FindFormatDescription(format);
    const bool keyable = described.family == FormatFamily::Rgb ||
                         described.family == FormatFamily::Palette ||
                         described.family == FormatFamily::Luminance;
    if (colorKey != 0 && keyable && described.channelBits[1] == 0) {
        // The same channels with the smallest alpha: where the key colour can turn transparent.
        FormatDescription withAlpha = described;
        withAlpha.format = D3DFMT_UNKNOWN;
        withAlpha.channelBits[1] = 1;
        const D3DFORMAT found = FindClosestFormat(nullptr, usage, type, withAlpha);
        if (found != D3DFMT_UNKNOWN) {
            format = found;
        }
    }
    format = ToStandardFormat(format);
    if (pool != kPoolWithoutDeviceChecks && format == D3DFMT_R8G8B8) {
        format = D3DFMT_X8R8G8B8;
    }
    return format;
}

// Creates an object of `type`; `*texture` is written only on success.
HRESULT CreateOfType(IDirect3DDevice8* device, D3DRESOURCETYPE type, const TextureShape& shape,
                     DWORD usage, D3DFORMAT format, DWORD pool, IDirect3DBaseTexture8** texture) {
    const D3DPOOL d3dPool = static_cast<D3DPOOL>(pool);
    HRESULT hr;
    switch (type) {
    case D3DRTYPE_VOLUMETEXTURE: {
        IDirect3DVolumeTexture8* created = nullptr;
        hr = device->CreateVolumeTexture(shape.width, shape.height, shape.depth, shape.mipLevels,
                                         usage, format, d3dPool, &created);
        if (SUCCEEDED(hr)) {
            *texture = created;
        }
        break;
    }
    case D3DRTYPE_CUBETEXTURE: {
        IDirect3DCubeTexture8* created = nullptr;
        hr = device->CreateCubeTexture(shape.width, shape.mipLevels, usage, format, d3dPool,
                                       &created);
        if (SUCCEEDED(hr)) {
            *texture = created;
        }
        break;
    }
    default: {
        IDirect3DTexture8* created = nullptr;
        hr = device->CreateTexture(shape.width, shape.height, shape.mipLevels, usage, format,
                                   d3dPool, &created);
        if (SUCCEEDED(hr)) {
            *texture = created;
        }
        break;
    }
    }
    return hr;
}

// Fills level `level` of face `face` of `texture` from one file image.
HRESULT LoadLevel(IDirect3DBaseTexture8* texture, D3DRESOURCETYPE type, UINT face, UINT level,
                  const SourceImage& image, const LevelColours& colours) {
    if (type == D3DRTYPE_VOLUMETEXTURE) {
        ComHolder<IDirect3DVolume8> volume;
        HRESULT hr =
            static_cast<IDirect3DVolumeTexture8*>(texture)->GetVolumeLevel(level, volume.Receive());
        if (FAILED(hr)) {
            return hr;
        }
        const D3DBOX box = {image.rect.left,   image.rect.top,   image.rect.right,
                            image.rect.bottom, image.rect.front, image.rect.back};
        return D3DXLoadVolumeFromMemory(
            volume.Get(), colours.destPalette, nullptr, image.bits, image.format, image.rowPitch,
            image.slicePitch, colours.workingPalette, &box, colours.filter, colours.colorKey);
    }
    ComHolder<IDirect3DSurface8> surface;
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
    const SourceImage* image = &first;
    const SourceImage* smallest = &first;
    UINT level = 0;
    for (; level < mipLevels && image != nullptr; ++level, image = image->nextLevel.get()) {
        const HRESULT hr = LoadLevel(texture, type, face, level, *image, colours);
        if (FAILED(hr)) {
            return hr;
        }
        smallest = image;
    }
    *fileLevels = level;
    if (generateByFilter) {
        return S_OK;
    }
    for (; level < mipLevels; ++level) {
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
    if (device == nullptr || data == nullptr || size == 0 || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3DXIMAGE_INFO info = {};
    SourceImage image;
    const HRESULT hr = image.Load(data, size, &info, true);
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
    if (usage == D3DX_DEFAULT) {
        usage = 0;
    }
    if (srcInfo != nullptr) {
        *srcInfo = info;
    }
    const D3DRESOURCETYPE type = static_cast<D3DRESOURCETYPE>(
        resourceType == D3DX_DEFAULT ? static_cast<DWORD>(info.ResourceType) : resourceType);
    const UINT faces = type == D3DRTYPE_CUBETEXTURE ? kCubeFaces : 1;
    if (type == D3DRTYPE_CUBETEXTURE && CountFaces(image) != kCubeFaces) {
        return E_FAIL;
    }

    if (width == 0 || width == D3DX_DEFAULT) {
        width = image.width;
    }
    if (height == 0 || height == D3DX_DEFAULT) {
        height = image.height;
    }
    if (depth == 0 || depth == D3DX_DEFAULT) {
        depth = image.depth;
    }
    if (filter == D3DX_DEFAULT) {
        filter = kDefaultFilter;
    }
    if (mipFilter == D3DX_DEFAULT) {
        mipFilter = kDefaultMipFilter;
    }
    if (type == D3DRTYPE_CUBETEXTURE) {
        filter |= D3DX_FILTER_MIRROR;
        mipFilter |= D3DX_FILTER_MIRROR;
    }
    const bool generateByFilter = (filter & 0xFF) == D3DX_FILTER_NONE ||
                                  (mipFilter & 0xFF) == D3DX_FILTER_POINT ||
                                  (mipFilter & 0xFF) == D3DX_FILTER_BOX;

    if (format == D3DFMT_UNKNOWN) {
        format = FormatFromImage(image, colorKey, usage, type, pool);
    }

    // The image's palette with the key colour made transparent black; the key is then spent.
    PALETTEENTRY working[kPaletteEntries];
    if (image.palette != nullptr) {
        std::memcpy(working, image.palette, sizeof(working));
        const DWORD key = KeyAsPaletteEntry(colorKey);
        for (PALETTEENTRY& entry : working) {
            if (EntryValue(entry) == key) {
                entry = PALETTEENTRY{0, 0, 0, 0};
            }
        }
        colorKey = 0;
    } else {
        std::memset(working, 0xFF, sizeof(working));
    }
    if (palette != nullptr) {
        std::memcpy(palette, working, sizeof(working));
    } else if (format == D3DFMT_A8P8) {
        format = D3DFMT_A8R8G8B8;
    } else if (format == D3DFMT_P8) {
        format = D3DFMT_X8R8G8B8;
        for (const PALETTEENTRY& entry : working) {
            if (entry.peFlags != 0xFF) {
                format = D3DFMT_A8R8G8B8;
                break;
            }
        }
    }

    const bool staging = pool == D3DPOOL_DEFAULT && (usage & D3DUSAGE_DYNAMIC) == 0;
    TextureShape shape = {width, height, depth, mipLevels};
    HRESULT hr = CheckResourceRequirements(usage, device, &shape.width, &shape.height, &shape.depth,
                                           &shape.mipLevels, &format, pool, type);
    if (FAILED(hr)) {
        return hr;
    }

    ComHolder<IDirect3DBaseTexture8> created;
    hr = CreateOfType(device, type, shape, usage, format, pool, created.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    ComHolder<IDirect3DBaseTexture8> stagingCopy;
    if (staging) {
        hr = CreateOfType(device, type, shape, 0, format, D3DPOOL_SYSTEMMEM, stagingCopy.Receive());
        if (FAILED(hr)) {
            return hr;
        }
    }
    IDirect3DBaseTexture8* target = staging ? stagingCopy.Get() : created.Get();

    const LevelColours colours = {filter, colorKey, palette, working};
    UINT fileLevels = shape.mipLevels;
    const SourceImage* faceImage = &image;
    for (UINT face = 0; face < faces; ++face, faceImage = faceImage->nextFace.get()) {
        UINT faceLevels = 0;
        hr = LoadFace(target, type, face, *faceImage, shape.mipLevels, generateByFilter, colours,
                      &faceLevels);
        if (FAILED(hr)) {
            return hr;
        }
        // Faces of one file hold the same levels; should one hold fewer, the filter starts from
        // the last level that every face has.
        fileLevels = faceLevels < fileLevels ? faceLevels : fileLevels;
    }
    if (generateByFilter && fileLevels < shape.mipLevels) {
        hr = D3DXFilterTexture(target, working, fileLevels - 1, mipFilter);
        if (FAILED(hr)) {
            return hr;
        }
    }
    if (staging) {
        hr = device->UpdateTexture(stagingCopy.Get(), created.Get());
        if (FAILED(hr)) {
            return hr;
        }
        stagingCopy.Reset();
    }
    *texture = created.Detach();
    return S_OK;
}
