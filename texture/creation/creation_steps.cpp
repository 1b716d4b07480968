// Plan, device fit, texture objects and completion of a texture creation.
#include "texture/creation/creation_steps.h"

#include "texture/creation/device_format_search.h"
#include "texture/creation/resource_requirements.h"
#include "texture/codecs/format_table.h"
#include "texture/source_image.h"

#include <cstring>

namespace {

// Used when the caller passes D3DX_DEFAULT for the filter of level 0.
constexpr DWORD kDefaultFilter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
// Used when the caller passes D3DX_DEFAULT for the mip filter.
constexpr DWORD kDefaultMipFilter = D3DX_FILTER_BOX;
constexpr UINT kCubeFaces = 6;

// Counts the image itself plus every face linked through nextFace, so a single picture gives 1 and
// a cube picture should give 6.
UINT CountFaces(const SourceImage& image) {
    UINT faces = 0;
    for (const SourceImage* face = &image; face != nullptr; face = face->nextFace.get()) {
        ++faces;
    }
    return faces;
}

// The colour key in palette byte order: red and blue exchanged.
DWORD KeyAsPaletteEntry(D3DCOLOR key) {
    // Example: key 0xFF112233 gives 0xFF002200 | 0x00330000 | 0x11 = 0xFF332211, which is how a
    // PALETTEENTRY with red 0x11, green 0x22, blue 0x33 and flags 0xFF reads as a little-endian
    // DWORD.
    return (key & 0xFF00FF00u) | ((key & 0xFFu) << 16) | ((key >> 16) & 0xFFu);
}

DWORD EntryValue(const PALETTEENTRY& entry) {
    DWORD value;
    // Copying the four bytes in memory order gives the value compared with KeyAsPaletteEntry,
    // without reading the struct through a DWORD pointer.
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
    // A format is looked for only when a key is set, the family can carry a key, and channel 1,
    // which the copy below sets to one bit, is absent.
    if (colorKey != 0 && keyable && described.channelBits[1] == 0) {
        // The same channels with the smallest alpha: where the key colour can turn transparent.
        FormatDescription withAlpha = described;
        withAlpha.format = D3DFMT_UNKNOWN;
        withAlpha.channelBits[1] = 1;
        const D3DFORMAT found = FindClosestFormat(nullptr, usage, type, withAlpha);
        // If no closer format is found, the picture's own format is kept.
        if (found != D3DFMT_UNKNOWN) {
            format = found;
        }
    }
    format = ToStandardFormat(format);
    // 24-bit R8G8B8 becomes X8R8G8B8 except in kPoolWithoutDeviceChecks, where the format is left
    // as the picture has it.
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
    // Any type other than volume or cube, D3DRTYPE_TEXTURE included, is created as a 2D texture.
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
        // A cube takes only width as its edge length; height and depth are not used.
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

} // namespace

HRESULT PlanCreation(const SourceImage& image, const D3DXIMAGE_INFO& info,
                     const CreationRequest& request, CreationPlan* plan) {
    UINT width = request.width;
    UINT height = request.height;
    UINT depth = request.depth;
    DWORD usage = request.usage;
    D3DFORMAT format = request.format;
    DWORD filter = request.filter;
    DWORD mipFilter = request.mipFilter;
    D3DCOLOR colorKey = request.colorKey;
    const DWORD pool = request.pool;
    const DWORD resourceType = request.resourceType;
    const bool callerPalette = request.palette != nullptr;
    if (usage == D3DX_DEFAULT) {
        usage = 0;
    }
    const D3DRESOURCETYPE type = static_cast<D3DRESOURCETYPE>(
        resourceType == D3DX_DEFAULT ? static_cast<DWORD>(info.ResourceType) : resourceType);
    const UINT faces = type == D3DRTYPE_CUBETEXTURE ? kCubeFaces : 1;
    // A cube request is rejected before anything is written to `plan`.
    if (type == D3DRTYPE_CUBETEXTURE && CountFaces(image) != kCubeFaces) {
        return E_FAIL;
    }

    // 0 or D3DX_DEFAULT takes the picture's size: a request of 0 x D3DX_DEFAULT for a 256x128
    // picture gives 256x128.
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
    // Only the low byte, the filter kind, is compared; with the defaults the mip filter is BOX, so
    // the extra levels are made by D3DXFilterTexture.
    plan->generateByFilter = (filter & 0xFF) == D3DX_FILTER_NONE ||
                             (mipFilter & 0xFF) == D3DX_FILTER_POINT ||
                             (mipFilter & 0xFF) == D3DX_FILTER_BOX;

    if (format == D3DFMT_UNKNOWN) {
        format = FormatFromImage(image, colorKey, usage, type, pool);
    }

    // The image's palette with the key colour made transparent black; the key is then spent.
    if (image.palette != nullptr) {
        // Copies all 256 entries, so image.palette must hold a full palette.
        std::memcpy(plan->working, image.palette, sizeof(plan->working));
        const DWORD key = KeyAsPaletteEntry(colorKey);
        for (PALETTEENTRY& entry : plan->working) {
            // With colorKey 0 the key is 0, and any entry that matches is already all zero bytes,
            // so the loop changes nothing.
            if (EntryValue(entry) == key) {
                entry = PALETTEENTRY{0, 0, 0, 0};
            }
        }
        // Cleared so that the key, already applied to the palette, is not applied again to the
        // pixels.
        colorKey = 0;
    } else {
        std::memset(plan->working, 0xFF, sizeof(plan->working));
    }
    // Without the caller's palette a palettized format cannot keep its colours.
    if (!callerPalette && format == D3DFMT_A8P8) {
        format = D3DFMT_A8R8G8B8;
    } else if (!callerPalette && format == D3DFMT_P8) {
        format = D3DFMT_X8R8G8B8;
        for (const PALETTEENTRY& entry : plan->working) {
            if (entry.peFlags != 0xFF) {
                format = D3DFMT_A8R8G8B8;
                break;
            }
        }
    }

    plan->type = type;
    plan->faces = faces;
    plan->shape = TextureShape{width, height, depth, request.mipLevels};
    plan->usage = usage;
    plan->format = format;
    plan->pool = pool;
    plan->filter = filter;
    plan->mipFilter = mipFilter;
    plan->colorKey = colorKey;
    // Default-pool textures without DYNAMIC are loaded through a system-memory copy.
    plan->staging = pool == D3DPOOL_DEFAULT && (usage & D3DUSAGE_DYNAMIC) == 0;
    return S_OK;
}

HRESULT FitPlanToDevice(IDirect3DDevice8* device, CreationPlan* plan) {
    TextureShape& shape = plan->shape;
    // Pointers into the plan let CheckResourceRequirements change the shape and format in place,
    // so this must run after PlanCreation and before CreateTextureOfPlan.
    return CheckResourceRequirements(plan->usage, device, &shape.width, &shape.height, &shape.depth,
                                     &shape.mipLevels, &plan->format, plan->pool, plan->type);
}

HRESULT CreateTextureOfPlan(IDirect3DDevice8* device, const CreationPlan& plan,
                            CreatedTexture* created) {
    // Receive releases anything the holder already had before the new object is written into it.
    HRESULT hr = CreateOfType(device, plan.type, plan.shape, plan.usage, plan.format, plan.pool,
                              created->texture.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    if (plan.staging) {
        // The staging copy has the same type, shape and format in system memory with usage 0, so
        // it can be loaded and then copied to the texture.
        hr = CreateOfType(device, plan.type, plan.shape, 0, plan.format, D3DPOOL_SYSTEMMEM,
                          created->staging.Receive());
    }
    return hr;
}

HRESULT CompleteTexture(IDirect3DDevice8* device, const CreationPlan& plan, UINT fileLevels,
                        CreatedTexture* created, IDirect3DBaseTexture8** texture) {
    HRESULT hr;
    // Filtering starts at the last level loaded, index fileLevels - 1: a file with 1 level and a
    // plan of 9 levels filters levels 1 to 8 from level 0.
    if (plan.generateByFilter && fileLevels < plan.shape.mipLevels) {
        // Target is the staging copy when there is one, so the made levels are in the copy that is
        // handed over next.
        hr = D3DXFilterTexture(created->Target(), plan.working, fileLevels - 1, plan.mipFilter);
        if (FAILED(hr)) {
            return hr;
        }
    }
    if (created->staging) {
        // The loaded copy is copied to the default-pool texture; on failure the staging copy stays
        // in `created`.
        hr = device->UpdateTexture(created->staging.Get(), created->texture.Get());
        if (FAILED(hr)) {
            return hr;
        }
        created->staging.Reset();
    }
    *texture = created->texture.Detach();
    return S_OK;
}
