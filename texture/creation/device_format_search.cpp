// The device side of the closest-format search.
#include "texture/creation/device_format_search.h"

#include "shaderasm/runtime_debug_mute.h"
#include "gfx/com_holder.h"
#include "texture/creation/format_search.h"

namespace {

// Collects what CheckDeviceFormat needs besides the candidate code: the IDirect3D8 object, the
// adapter ordinal and device type from the caps, and the current display mode's format as the
// adapter format.
D3DFORMAT SearchDevice(IDirect3DDevice8* device, DWORD usage, D3DRESOURCETYPE type,
                       const FormatDescription& wanted) {
    ComHolder<IDirect3D8> direct3d;
    D3DCAPS8 caps = {};
    D3DDISPLAYMODE mode = {};
    // The checks stop at the first failed query, so a device that cannot answer any of them yields
    // D3DFMT_UNKNOWN without the table being walked.
    if (FAILED(device->GetDirect3D(direct3d.Receive())) || !direct3d ||
        FAILED(device->GetDeviceCaps(&caps)) || FAILED(device->GetDisplayMode(&mode))) {
        return D3DFMT_UNKNOWN;
    }
    // The lambda captures `direct3d` by reference, so the holder's reference stays alive for every
    // check the search makes.
    return ChooseClosestFormat(wanted, [&](D3DFORMAT format) {
        return SUCCEEDED(direct3d->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType,
                                                     mode.Format, usage, type, format));
    });
}

} // namespace

D3DFORMAT FindClosestFormat(IDirect3DDevice8* device, DWORD usage, D3DRESOURCETYPE type,
                            const FormatDescription& wanted) {
    if (device == nullptr) {
        // With no device the predicate accepts every code, so every row of the table is a
        // candidate.
        return ChooseClosestFormat(wanted, [](D3DFORMAT) { return true; });
    }
    SetRuntimeDebugMute(TRUE);
    // The result is kept in a local so that the mute is lifted before returning.
    const D3DFORMAT chosen = SearchDevice(device, usage, type, wanted);
    SetRuntimeDebugMute(FALSE);
    return chosen;
}
