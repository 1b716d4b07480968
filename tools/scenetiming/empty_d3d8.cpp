// empty_d3d8: the smallest full-screen Direct3D 8 program, for a side-by-side start-up figure.
// It makes a window and a device as the saver does, clears and presents one frame and prints the
// milliseconds from its process's creation to that first presented frame.
#include <windows.h>

#include <d3d8.h>

#include <cstdio>

#include "scene/startup_timing.h"
#include "tools/scenetiming/full_screen_device.h"

int main() {
    IDirect3D8* d3d = CreateDirect3D();
    if (d3d == nullptr) {
        std::printf("no Direct3D 8 runtime\n");
        return 1;
    }
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateScreenWindow("empty", width, height);
    IDirect3DDevice8* device = nullptr;
    if (FAILED(CreateFullScreenDevice(d3d, window, width, height, &device))) {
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
