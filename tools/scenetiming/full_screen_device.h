// The runtime, window and full-screen device that the start-up baselines (empty_d3d8,
// floor_d3d8) make as the saver does: d3d8.dll by name, a topmost popup over the whole screen,
// the desktop's format, a 16-bit depth buffer and presentation at the vertical retrace.
#pragma once

#include <windows.h>

#include <d3d8.h>

// The runtime's Direct3D object, or null when d3d8.dll or its entry point is missing.
inline IDirect3D8* CreateDirect3D() {
    HMODULE library = LoadLibraryA("d3d8.dll");
    // Through void* so the conversion from FARPROC does not warn about the differing signature.
    auto create = reinterpret_cast<IDirect3D8*(WINAPI*)(UINT)>(reinterpret_cast<void*>(
        library != nullptr ? GetProcAddress(library, "Direct3DCreate8") : nullptr));
    return create != nullptr ? create(D3D_SDK_VERSION) : nullptr;
}

inline HWND CreateScreenWindow(const char* title, int width, int height) {
    return CreateWindowExA(WS_EX_TOPMOST, "STATIC", title, WS_POPUP | WS_VISIBLE, 0, 0, width,
                           height, nullptr, nullptr, nullptr, nullptr);
}

inline HRESULT CreateFullScreenDevice(IDirect3D8* d3d, HWND window, int width, int height,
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
    parameters.Windowed = FALSE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    parameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, device);
}
