// The device states the scene sets once per device and the groups a frame switches between.
#include "scene/scene_device_states.h"

#include "scene/scene_geometry.h"

#include <cstring>

namespace {

// One render state and its value, so the fixed states can be set from a table in a single loop.
struct RenderStateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Float render states take the float's bit pattern as a DWORD. memcpy copies the bits, so 0.3f is
// passed as its IEEE encoding, not truncated to 0.
DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

void SetFixedDeviceState(IDirect3DDevice8* device) {
    // Alpha blending uses source alpha over inverse source alpha. Exponential table fog of density
    // 0.3 is on for the bubbles, and depth testing and lighting are off.
    const RenderStateValue states[] = {
        {D3DRS_CULLMODE, D3DCULL_NONE},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_DITHERENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESS},
        {D3DRS_NORMALIZENORMALS, FALSE},
        {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_FOGENABLE, TRUE},
        {D3DRS_FOGTABLEMODE, D3DFOG_EXP},
        {D3DRS_FOGDENSITY, FloatBits(0.3f)},
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_FOGCOLOR, 0x00A0D0FF},
        {D3DRS_ZENABLE, FALSE},
        {D3DRS_LIGHTING, FALSE},
    };
    for (const RenderStateValue& s : states) {
        device->SetRenderState(s.state, s.value);
    }
    for (DWORD stage = 0; stage < 2; ++stage) {
        // A bias of -1 picks a sharper mip level on both texture stages.
        device->SetTextureStageState(stage, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
    }
}

void SetBackgroundStageState(IDirect3DDevice8* device) {
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
}

void SetOverlayState(IDirect3DDevice8* device) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // In Direct3D 8, an FVF code passed as the vertex shader selects the fixed-function pipeline.
    device->SetVertexShader(kOverlayVertexFormat);
    device->SetPixelShader(0);
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    // The fixed states turn fog on; the overlay quads are drawn without it.
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

void SetCaptionStageState(IDirect3DDevice8* device) {
    // The second arguments are not set here. At their stage-0 default, the diffuse colour,
    // CaptionColour's white leaves the texture colour as it is and its alpha scales the texture's.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}
