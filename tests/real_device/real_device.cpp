/*
 * Creates Direct3D 8 devices for tests against a real runtime: a plain windowed device, one with
 * the saver's presentation parameters, and a holder kept for a whole suite. SuiteDevice::Open
 * fills window, d3d and device in that order and returns at the first that cannot be had, so the
 * later members stay null. Close releases them in reverse order and nulls each, so a second call,
 * or a call after a partial Open, does nothing more.
 */
#include "tests/real_device/real_device.h"

#include <initializer_list>

#include "gfx/d3d_runtime.h"

namespace real_device {

HRESULT CreateWindowedDevice(IDirect3D8* d3d, HWND window, DWORD behaviour,
                             IDirect3DDevice8** device) {
    D3DDISPLAYMODE mode = {};
    // The back buffer takes the desktop's current format. Width and height stay zero, so the
    // runtime sizes the buffer from the window's client area.
    d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.BackBufferFormat = mode.Format;
    parameters.hDeviceWindow = window;
    return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour, &parameters,
                             device);
}

HRESULT CreateSaverDevice(IDirect3D8* d3d, HWND window, UINT width, UINT height,
                          IDirect3DDevice8** device) {
    D3DDISPLAYMODE mode = {};
    d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = mode.Format;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    HRESULT result = D3DERR_NOTAVAILABLE;
    // Hardware vertex processing is tried first, then software with the same parameters. The list
    // is never empty, so the initial code is always replaced, and the second attempt's failure
    // code is returned when both fail.
    for (DWORD behaviour :
         {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_SOFTWARE_VERTEXPROCESSING}) {
        result = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour,
                                   &parameters, device);
        if (SUCCEEDED(result)) {
            break;
        }
    }
    return result;
}

void SuiteDevice::Open(const char* windowClass, const char* title, DWORD behaviour) {
    WNDCLASSA windowClassInfo = {};
    windowClassInfo.lpfnWndProc = DefWindowProcA;
    windowClassInfo.hInstance = GetModuleHandleA(nullptr);
    windowClassInfo.lpszClassName = windowClass;
    RegisterClassA(&windowClassInfo);
    window = CreateWindowA(windowClass, title, WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                           windowClassInfo.hInstance, nullptr);
    gfx::Direct3DRuntime runtime;
    // The runtime is loaded only once the window exists; if either step fails, d3d and device stay
    // null.
    if (window == nullptr || !gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime)) {
        return;
    }
    d3d = runtime.create(gfx::kSdkVersion);
    if (d3d == nullptr) {
        return;
    }
    // The HRESULT is dropped; callers see a failure only as device staying null.
    CreateWindowedDevice(d3d, window, behaviour, &device);
}

// The device is released before the Direct3D object that made it, and the window is destroyed
// last.
void SuiteDevice::Close() {
    if (device != nullptr) {
        device->Release();
        device = nullptr;
    }
    if (d3d != nullptr) {
        d3d->Release();
        d3d = nullptr;
    }
    if (window != nullptr) {
        DestroyWindow(window);
        window = nullptr;
    }
}

} // namespace real_device
