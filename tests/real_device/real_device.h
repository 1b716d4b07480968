// A real Direct3D 8 device from the system's runtime (Wine's under Xvfb in the test command), for
// the tests that check our code against the genuine article. Windows only.
#pragma once

#include "gfx/platform_types.h"

namespace real_device {

// A windowed device on `window` in the desktop's format, with the vertex processing `behaviour`.
HRESULT CreateWindowedDevice(IDirect3D8* d3d, HWND window, DWORD behaviour,
                             IDirect3DDevice8** device);

// A windowed device as the saver makes one for its test window and preview: a back buffer of
// `width` x `height` in the desktop's format and a 16-bit depth buffer; hardware vertex
// processing, else software.
HRESULT CreateSaverDevice(IDirect3D8* d3d, HWND window, UINT width, UINT height,
                          IDirect3DDevice8** device);

// A windowed device on a small hidden window, held for a whole test suite. `device` stays null
// where the window, the runtime or the device cannot be had; the tests decide what that means.
struct SuiteDevice {
    void Open(const char* windowClass, const char* title, DWORD behaviour);
    void Close();

    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

} // namespace real_device
