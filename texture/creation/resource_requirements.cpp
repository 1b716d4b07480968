// Format and size settling against the device.
#include "texture/creation/resource_requirements.h"

#include "texture/creation/device_format_search.h"
#include "texture/creation/texture_size_rules.h"
#include "texture/codecs/format_table.h"

namespace {

// The only usage bits accepted; any other bit makes the call fail.
constexpr DWORD kAcceptedUsage =
    D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;

// A null pointer stands for D3DX_DEFAULT, letting the shape rules pick the value.
UINT ValueOrDefault(const UINT* value) {
    return value != nullptr ? *value : D3DX_DEFAULT;
}

} // namespace

HRESULT CheckResourceRequirements(DWORD usage, IDirect3DDevice8* device, UINT* width, UINT* height,
                                  UINT* depth, UINT* mipLevels, D3DFORMAT* format, DWORD pool,
                                  D3DRESOURCETYPE type) {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // D3DX_DEFAULT as usage is read as no usage bits, before the bit check would reject it.
    if (usage == D3DX_DEFAULT) {
        usage = 0;
    }
    // kPoolWithoutDeviceChecks is the highest pool accepted, and the only one for which the device
    // is not queried.
    if ((usage & ~kAcceptedUsage) != 0 || pool > kPoolWithoutDeviceChecks) {
        return D3DERR_INVALIDCALL;
    }
    const bool deviceChecks = pool != kPoolWithoutDeviceChecks;

    D3DFORMAT chosen = format != nullptr ? *format : D3DFMT_UNKNOWN;
    if (deviceChecks) {
        // The search returns the requested code itself when the device accepts it; otherwise it
        // returns the closest row the device accepts for this usage and resource type.
        chosen = FindClosestFormat(device, usage, type, FindFormatDescription(chosen));
        if (chosen == D3DFMT_UNKNOWN) {
            return D3DERR_NOTAVAILABLE;
        }
    } else if (chosen == D3DFMT_UNKNOWN) {
        chosen = D3DFMT_A8R8G8B8;
    }

    TextureShape shape = {ValueOrDefault(width), ValueOrDefault(height), ValueOrDefault(depth),
                          ValueOrDefault(mipLevels)};
    // Limits are filled only with device checks; without them null is passed, so no limit applies.
    TextureDeviceLimits limits;
    if (deviceChecks) {
        D3DCAPS8 caps = {};
        const HRESULT hr = device->GetDeviceCaps(&caps);
        if (FAILED(hr)) {
            return hr;
        }
        limits.textureCaps = caps.TextureCaps;
        limits.maxTextureWidth = caps.MaxTextureWidth;
        limits.maxTextureHeight = caps.MaxTextureHeight;
        limits.maxVolumeExtent = caps.MaxVolumeExtent;
        limits.maxTextureAspectRatio = caps.MaxTextureAspectRatio;
    }
    // Failure here returns before any output is written, so the caller's values stay as they were
    // on every failure path.
    if (!SettleTextureShape(deviceChecks ? &limits : nullptr, type, chosen, &shape)) {
        return D3DERR_INVALIDCALL;
    }

    // Each output is written only when its pointer was given, after every check has passed.
    if (width != nullptr) {
        *width = shape.width;
    }
    if (height != nullptr) {
        *height = shape.height;
    }
    if (depth != nullptr) {
        *depth = shape.depth;
    }
    if (mipLevels != nullptr) {
        *mipLevels = shape.mipLevels;
    }
    if (format != nullptr) {
        *format = chosen;
    }
    return S_OK;
}
