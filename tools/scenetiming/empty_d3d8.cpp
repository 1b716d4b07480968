// empty_d3d8: the smallest full-screen Direct3D 8 program, for a side-by-side start-up figure.
// It makes a window and a device as the saver does, clears and presents one frame and prints the
// milliseconds from its process's creation to that first presented frame.
#include <windows.h>

#include <d3d8.h>

#include <cstdio>

#include "scene/startup_timing.h"

int main() {
    HMODULE library = LoadLibraryA("d3d8.dll");
    // Through void* so the conversion from FARPROC does not warn about the differing signature.
    auto create = reinterpret_cast<IDirect3D8*(WINAPI*)(UINT)>(reinterpret_cast<void*>(
        library != nullptr ? GetProcAddress(library, "Direct3DCreate8") : nullptr));
    IDirect3D8* d3d = create != nullptr ? create(D3D_SDK_VERSION) : nullptr;
    if (d3d == nullptr) {
        std::printf("no Direct3D 8 runtime\n");
        return 1;
    }
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "empty", WS_POPUP | WS_VISIBLE, 0, 0,
                                  width, height, nullptr, nullptr, nullptr, nullptr);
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
    IDirect3DDevice8* device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device))) {
        std::printf("no device\n");
        return 1;
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    std::printf("%.1f\tframe presented\n", MillisecondsSinceProcessStart());
    device->Release();
    d3d->Release();
    DestroyWindow(window);
    return 0;
}
