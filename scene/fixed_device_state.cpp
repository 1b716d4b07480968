// The scene's fixed device state, set once per device before anything is drawn.
#include "scene/fixed_device_state.h"

#include <cstring>

namespace {

struct RenderStateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Float-valued states such as the fog density and the mipmap bias take the float's bit pattern in
// the DWORD argument; memcpy copies it without a numeric conversion.
DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

void SetFixedDeviceState(IDirect3DDevice8* device) {
    // With exponential fog at density 0.3 the fog factor is e^(-0.3 d), so at distance 10 about 5%
    // of the colour remains; blending uses source alpha over inverse source alpha.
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
    // Both stages the bubble pass samples (film on 0, cube on 1) get a bias of -1, which picks one
    // sharper mipmap level.
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
    }
}
