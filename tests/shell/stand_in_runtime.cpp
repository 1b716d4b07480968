// A stand-in d3d8.dll for the start-up paths that a real runtime cannot show: an adapter below
// pixel shader 1.4 (QUENBREL_OLD_ADAPTER) or one whose caps cannot be read and which makes no
// device (QUENBREL_SILENT_ADAPTER). Placed beside a copy of Quenbrel.scr and chosen with
// WINEDLLOVERRIDES="d3d8=n".
#include "tests/shell/stand_in_direct3d.h"

namespace {

class StandInAdapter : public StandInDirect3D {
  public:
#ifdef QUENBREL_OLD_ADAPTER
    // Pixel shader 1.3, vertex shader 1.1: everything else about it is fine.
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8* caps) override {
        *caps = D3DCAPS8{};
        caps->DeviceType = D3DDEVTYPE_HAL;
        caps->PixelShaderVersion = D3DPS_VERSION(1, 3);
        caps->VertexShaderVersion = D3DVS_VERSION(1, 1);
        return D3D_OK;
    }
#endif
};

StandInAdapter g_adapter;

} // namespace

extern "C" __declspec(dllexport) IDirect3D8* WINAPI Direct3DCreate8(UINT) {
    g_adapter.AddRef();
    return &g_adapter;
}
