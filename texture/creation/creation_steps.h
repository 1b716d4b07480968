// The steps of a texture creation after the picture is known, shared by the path through a
// decoded picture and the path that decodes straight into level 0: the plan (defaults, type,
// format, palette), the device's requirements, the texture objects, and the completion (mip
// levels, hand-over from the staging copy). Windows only.
#pragma once

#include "gfx/com_holder.h"
#include "texture/creation/texture_size_rules.h"
#include "texture/d3dx_texture.h"

class SourceImage;

constexpr UINT kPaletteEntries = 256;

// The caller's arguments of a creation, as the entry points take them.
struct CreationRequest {
    UINT width;
    UINT height;
    UINT depth;
    UINT mipLevels;
    DWORD usage;
    D3DFORMAT format;
    DWORD pool;
    DWORD filter;
    DWORD mipFilter;
    D3DCOLOR colorKey;
    D3DXIMAGE_INFO* srcInfo;
    PALETTEENTRY* palette;
    DWORD resourceType;
};

struct CreationPlan {
    D3DRESOURCETYPE type;
    UINT faces;
    TextureShape shape;
    DWORD usage;
    D3DFORMAT format;
    DWORD pool;
    DWORD filter;
    DWORD mipFilter;
    // The colour key still to apply (0 once a palette has taken it).
    D3DCOLOR colorKey;
    // Levels past the file's are made by D3DXFilterTexture rather than loaded from the picture.
    bool generateByFilter;
    // The default pool without DYNAMIC: a system-memory copy is loaded and handed over.
    bool staging;
    // The picture's palette with the key colour transparent black, or every entry 0xFF.
    PALETTEENTRY working[kPaletteEntries];
};

// Defaults replaced, the type and format chosen, the working palette made, from the picture's
// description alone (`image` needs no pixels). Nothing is written to the caller. E_FAIL for a
// cube from a picture without six faces.
HRESULT PlanCreation(const SourceImage& image, const D3DXIMAGE_INFO& info,
                     const CreationRequest& request, CreationPlan* plan);

// The plan's shape and format fitted to the device (CheckResourceRequirements).
HRESULT FitPlanToDevice(IDirect3DDevice8* device, CreationPlan* plan);

// The texture the caller gets and, when staging, the copy that is loaded.
struct CreatedTexture {
    ComHolder<IDirect3DBaseTexture8> texture;
    ComHolder<IDirect3DBaseTexture8> staging;

    IDirect3DBaseTexture8* Target() const { return staging ? staging.Get() : texture.Get(); }
};

HRESULT CreateTextureOfPlan(IDirect3DDevice8* device, const CreationPlan& plan,
                            CreatedTexture* created);

// With `fileLevels` levels loaded in every face: the rest made by the mip filter when the plan
// says so, the staging copy handed over, and the caller's reference written to `*texture`.
HRESULT CompleteTexture(IDirect3DDevice8* device, const CreationPlan& plan, UINT fileLevels,
                        CreatedTexture* created, IDirect3DBaseTexture8** texture);
