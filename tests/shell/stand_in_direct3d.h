// A Direct3D 8 object that answers every question with "not available" unless a test overrides
// the one it cares about. Used by the device tests and by the stand-in runtime modules.
#pragma once

#include <windows.h>

#include <d3d8.h>

class StandInDirect3D : public IDirect3D8 {
  public:
    virtual ~StandInDirect3D() = default;

    // The out pointer is cleared before the refusal, so a caller that checks the pointer rather
    // than the HRESULT still sees no interface.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives as long as its owner; counting is kept only to be observable.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // Release never deletes the object and never wraps below zero: a Release at a count of 0
    // returns 0 and leaves it at 0.
    ULONG STDMETHODCALLTYPE Release() override { return references > 0 ? --references : 0; }
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void*) override { return D3DERR_NOTAVAILABLE; }
    UINT STDMETHODCALLTYPE GetAdapterCount() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT) override { return 0; }
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                              BOOL) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE,
                                                D3DFORMAT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL,
                                                         D3DMULTISAMPLE_TYPE) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                                     D3DFORMAT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT) override { return nullptr; }
    // *device is set to null along with the failure, so a caller holding the result sees no device
    // to release.
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                                           IDirect3DDevice8** device) override {
        *device = nullptr;
        return D3DERR_NOTAVAILABLE;
    }

    // Starts at 1, like a freshly created COM object; each AddRef adds one on top of that.
    ULONG references = 1;
};
