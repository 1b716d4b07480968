// A scene test's drawing place on the real runtime: a visible window whose client area is the
// back buffer, a device made as the saver makes its test window's, the matrix stack the shell
// would lend, and the client area read back from the screen. No CSaver is involved.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/bubble_scene.h"

struct ID3DXMatrixStack;

class SceneWindow {
  public:
    // A window of `width` x `height` at (left, top). Returns an empty text on success, else why
    // the runtime cannot be had (the test then decides whether to skip or fail).
    std::string Open(int left, int top, int width, int height);
    // Releases the matrix stack, the device and the runtime's object, then destroys the window.
    void Close();

    // Whether the adapter runs ps.1.4, which the scene's pixel shader needs.
    bool HasPixelShader14() const;
    // The target the shell would hand CreateScene for this window.
    SceneTarget Target() const;
    // The client area as the screen shows it, 0x00RRGGBB words, top row first.
    std::vector<uint32_t> ReadClientArea() const;
    // Handles the window's pending messages.
    void PumpMessages() const;

    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    ID3DXMatrixStack* matrixStack = nullptr;
    D3DCAPS8 caps = {};
    int width = 0;
    int height = 0;
};
